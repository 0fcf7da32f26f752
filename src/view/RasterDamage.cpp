// A kept layer painted again only where its drawing changed: the records of the new picture are
// compared with the layer's, the tiles that the records found on one side only reach are
// marked, and only those tiles are painted; every other tile is the layer's.
//
// The pixels are those of painting everything: a pixel's colour is that of the last record
// that covers it, or the base's. In a tile that no differing record reaches, the records that
// cover a pixel are the same on both sides and in the same order, so its colour is the layer's.

#include "RasterSurface.h"

#include <algorithm>

namespace {

// Records compared before giving up on finding an inserted or removed run.
constexpr std::size_t kLookAhead = 64;

} // namespace

void RasterSurface::Damage::Reset(int pixelWidth, int pixelHeight) {
    width = pixelWidth;
    height = pixelHeight;
    tilesX = (pixelWidth + (1 << kShift) - 1) >> kShift;
    tilesY = (pixelHeight + (1 << kShift) - 1) >> kShift;
    tiles.assign(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), 0);
    dirty = 0;
}

void RasterSurface::Damage::Mark(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo,
                                 std::int64_t yHi) {
    xLo = std::max<std::int64_t>(xLo, 0);
    yLo = std::max<std::int64_t>(yLo, 0);
    xHi = std::min<std::int64_t>(xHi, width - 1);
    yHi = std::min<std::int64_t>(yHi, height - 1);
    if (xLo > xHi || yLo > yHi) {
        return;
    }
    for (std::int64_t ty = yLo >> kShift; ty <= yHi >> kShift; ++ty) {
        std::uint8_t* row = tiles.data() + static_cast<std::size_t>(ty) * tilesX;
        for (std::int64_t tx = xLo >> kShift; tx <= xHi >> kShift; ++tx) {
            dirty += row[tx] == 0 ? 1 : 0;
            row[tx] = 1;
        }
    }
}

void RasterSurface::Damage::Sum() {
    const std::size_t stride = static_cast<std::size_t>(tilesX) + 1;
    sums.assign(stride * (static_cast<std::size_t>(tilesY) + 1), 0);
    for (int ty = 0; ty < tilesY; ++ty) {
        std::int32_t line = 0;
        for (int tx = 0; tx < tilesX; ++tx) {
            line += TileDirty(tx, ty) ? 1 : 0;
            sums[(ty + 1) * stride + tx + 1] = sums[ty * stride + tx + 1] + line;
        }
    }
    dirty = sums.back();
    rowLeft.assign(static_cast<std::size_t>(tilesY), 1.0);
    rowRight.assign(static_cast<std::size_t>(tilesY), 0.0);
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            if (TileDirty(tx, ty)) {
                if (rowLeft[ty] > rowRight[ty]) {
                    rowLeft[ty] = tx << kShift;
                }
                rowRight[ty] = ((tx + 1) << kShift) - 1;
            }
        }
    }
}

void RasterSurface::Damage::Rows(int& lo, int& hi) const {
    const std::size_t stride = static_cast<std::size_t>(tilesX) + 1;
    int first = 0, last = tilesY - 1;
    // The summed counts of the last column grow with the tile rows that hold a marked tile.
    const auto before = [&](int ty) {
        return sums[static_cast<std::size_t>(ty) * stride + stride - 1];
    };
    while (first < tilesY && before(first + 1) == 0) {
        ++first;
    }
    while (last >= first && before(last) == dirty) {
        --last;
    }
    lo = first << kShift;
    hi = std::min(((last + 1) << kShift) - 1, height - 1);
    if (first > last) {
        lo = 0;
        hi = -1;
    }
}

void RasterSurface::MarkRecord(const Kept& k, Damage& damage) const {
    const auto span = [&damage](int y, int xs, int xe) { damage.Mark(xs, xe, y, y); };
    switch (k.kind) {
    case Kept::ThinLine:
        // The boxes of the line's stretches of 8 steps cover its pixels; a stretch of 64 is
        // declined so that its box is not marked whole.
        raster::ThinLineRowsSkipping(
            k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, 0, height_ - 1,
            [&damage](std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi) {
                if (xHi - xLo > 16 || yHi - yLo > 16) {
                    return false;
                }
                damage.Mark(xLo, xHi, yLo, yHi);
                return true;
            },
            [](std::size_t) {});
        break;
    case Kept::WideLine: {
        const double c = raster::StrokeCentre(k.reach);
        raster::CapsuleRows(k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c, k.reach / 2.0, width_, height_,
                            0, height_ - 1, span);
        break;
    }
    case Kept::Round:
        if (k.FillMask() >= 0) {
            raster::StampRoundMask(masks_[static_cast<std::size_t>(k.FillMask())].mask, k.x0, k.y0,
                                   width_, height_, 0, height_ - 1, span);
        }
        raster::StampRoundMask(masks_[static_cast<std::size_t>(k.RingMask())].mask, k.x0, k.y0,
                               width_, height_, 0, height_ - 1, span);
        break;
    }
}

bool RasterSurface::PaintChange() {
    const std::vector<Kept>& before = layerRecords_;
    const std::vector<Kept>& after = kept_;
    const std::size_t n = before.size(), m = after.size();
    // Beyond this many differing records, painting them all is about as quick as marking them.
    const std::size_t limit = std::max(n, m) / 8 + 16;
    // The differing records: before's with their index, after's with ~index.
    std::vector<std::size_t>& differing = differing_;
    differing.clear();
    const auto differ = [&](std::size_t index) {
        differing.push_back(index);
        return differing.size() <= limit;
    };
    // The looking ahead is bounded too, to about one more pass over the records: when most of
    // them differ, as when everything moved, each would look the whole way ahead.
    std::size_t looks = std::max(n, m) + kLookAhead * kLookAhead;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (before[i] == after[j]) {
            ++i;
            ++j;
            continue;
        }
        // The nearest record that matches again: a run inserted, or a run left out.
        std::size_t inserted = 0, removed = 0, d = 1;
        for (; d <= kLookAhead; ++d) {
            if (j + d < m && before[i] == after[j + d]) {
                inserted = d;
                break;
            }
            if (i + d < n && before[i + d] == after[j]) {
                removed = d;
                break;
            }
        }
        const std::size_t looked = std::min(d, kLookAhead);
        if (looked > looks) {
            return false;
        }
        looks -= looked;
        bool within = true;
        if (inserted > 0) {
            for (std::size_t k = 0; k < inserted && within; ++k) {
                within = differ(~(j + k));
            }
            j += inserted;
        } else if (removed > 0) {
            for (std::size_t k = 0; k < removed && within; ++k) {
                within = differ(i + k);
            }
            i += removed;
        } else {
            within = differ(i++) && differ(~j++);
        }
        if (!within) {
            return false;
        }
    }
    for (; i < n; ++i) {
        if (!differ(i)) {
            return false;
        }
    }
    for (; j < m; ++j) {
        if (!differ(~j)) {
            return false;
        }
    }
    Damage& damage = damage_;
    damage.Reset(width_, height_);
    for (const std::size_t index : differing) {
        MarkRecord(index < n ? before[index] : after[~index], damage);
        if (damage.TooDirty()) {
            return false; // everything is painted, and no more need be marked
        }
    }
    damage.Sum();
    // The painting chooses to paint everything when the damage would cost about as much.
    if (!PaintKept(&damage, layer_.data())) {
        CopyImage(persistentImage_.data(), layer_.data());
    }
    return true;
}
