/*
 * Records which tiles of a pixel buffer a change reaches and prepares quick answers about them.
 * Reset sizes the grid, Mark sets tile flags, and Sum turns the flags into a summed table and
 * column bounds per tile row. Rows reads the table, not the flags, so Sum has to run again after
 * further marks.
 */
#include "RasterDamage.h"

namespace raster {

void TileDamage::Reset(int pixelWidth, int pixelHeight) {
    width_ = pixelWidth;
    height_ = pixelHeight;
    // Rounds up so that a partial tile at the edge counts: 17 pixels give (17 + 7) >> 3 = 3 tiles.
    tilesX_ = (pixelWidth + (1 << kShift) - 1) >> kShift;
    tilesY_ = (pixelHeight + (1 << kShift) - 1) >> kShift;
    tiles_.assign(static_cast<std::size_t>(tilesX_) * static_cast<std::size_t>(tilesY_), 0);
    dirty_ = 0;
}

void TileDamage::Mark(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi) {
    xLo = std::max<std::int64_t>(xLo, 0);
    yLo = std::max<std::int64_t>(yLo, 0);
    xHi = std::min<std::int64_t>(xHi, width_ - 1);
    yHi = std::min<std::int64_t>(yHi, height_ - 1);
    if (xLo > xHi || yLo > yHi) {
        return;
    }
    for (std::int64_t ty = yLo >> kShift; ty <= yHi >> kShift; ++ty) {
        std::uint8_t* row = tiles_.data() + static_cast<std::size_t>(ty) * tilesX_;
        for (std::int64_t tx = xLo >> kShift; tx <= xHi >> kShift; ++tx) {
            // Counts a tile on its first marking only, so overlapping boxes do not inflate dirty_.
            dirty_ += row[tx] == 0 ? 1 : 0;
            row[tx] = 1;
        }
    }
}

void TileDamage::Sum() {
    const std::size_t stride = static_cast<std::size_t>(tilesX_) + 1;
    sums_.assign(stride * (static_cast<std::size_t>(tilesY_) + 1), 0);
    for (int ty = 0; ty < tilesY_; ++ty) {
        std::int32_t line = 0;
        for (int tx = 0; tx < tilesX_; ++tx) {
            line += TileDirty(tx, ty) ? 1 : 0;
            // Holds the marked tiles in rows 0 to ty and columns 0 to tx; row 0 and column 0 of
            // the table stay zero.
            sums_[(ty + 1) * stride + tx + 1] = sums_[ty * stride + tx + 1] + line;
        }
    }
    dirty_ = sums_.back();
    rowLeft_.assign(static_cast<std::size_t>(tilesY_), 1.0);
    rowRight_.assign(static_cast<std::size_t>(tilesY_), 0.0);
    for (int ty = 0; ty < tilesY_; ++ty) {
        for (int tx = 0; tx < tilesX_; ++tx) {
            if (TileDirty(tx, ty)) {
                // Left above right means no marked tile yet, so left is set once. Marked tiles 2
                // and 4 give columns 16 to 39.
                if (rowLeft_[ty] > rowRight_[ty]) {
                    rowLeft_[ty] = tx << kShift;
                }
                rowRight_[ty] = ((tx + 1) << kShift) - 1;
            }
        }
    }
}

void TileDamage::Rows(int& lo, int& hi) const {
    const std::size_t stride = static_cast<std::size_t>(tilesX_) + 1;
    int first = 0, last = tilesY_ - 1;
    // The summed counts of the last column grow with the tile rows that hold a marked tile.
    const auto before = [&](int ty) {
        return sums_[static_cast<std::size_t>(ty) * stride + stride - 1];
    };
    while (first < tilesY_ && before(first + 1) == 0) {
        ++first;
    }
    // Drops a last row when the rows above it already hold all marks. Marks in tile rows 2 and 3
    // give pixel rows 16 to 31.
    while (last >= first && before(last) == dirty_) {
        --last;
    }
    lo = first << kShift;
    hi = std::min(((last + 1) << kShift) - 1, height_ - 1);
    if (first > last) {
        lo = 0;
        hi = -1;
    }
}

} // namespace raster
