#pragma once

// The tiles of 8 × 8 pixels that a change of a kept layer's drawing reaches, and their counts
// summed from the top left, so that whether a box meets a marked tile takes four reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

class TileDamage {
  public:
    static constexpr int kShift = 3; // a tile is 1 << kShift pixels wide and high

    // No tile marked, over a buffer of pixelWidth × pixelHeight pixels.
    void Reset(int pixelWidth, int pixelHeight);
    // Marks the tiles that pixels xLo .. xHi of rows yLo .. yHi reach (clipped).
    void Mark(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi);
    // Sums the marks, after which the queries below answer.
    void Sum();

    // True when no marked tile holds a pixel of the box (clipped to the buffer).
    bool Clean(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi) const {
        xLo = std::max<std::int64_t>(xLo, 0);
        yLo = std::max<std::int64_t>(yLo, 0);
        xHi = std::min<std::int64_t>(xHi, width_ - 1);
        yHi = std::min<std::int64_t>(yHi, height_ - 1);
        if (xLo > xHi || yLo > yHi) {
            return true;
        }
        const std::size_t stride = static_cast<std::size_t>(tilesX_) + 1;
        const std::size_t x0 = static_cast<std::size_t>(xLo >> kShift);
        const std::size_t x1 = static_cast<std::size_t>(xHi >> kShift) + 1;
        const std::size_t y0 = static_cast<std::size_t>(yLo >> kShift) * stride;
        const std::size_t y1 = (static_cast<std::size_t>(yHi >> kShift) + 1) * stride;
        return sums_[y1 + x1] - sums_[y0 + x1] - sums_[y1 + x0] + sums_[y0 + x0] == 0;
    }
    // The rows of the marked tiles, from the first to the last; lo > hi when none is.
    void Rows(int& lo, int& hi) const;
    // For tile row ty, the columns from its first marked tile's first to its last marked
    // tile's last (an empty range when none is).
    double RowLeft(int ty) const { return rowLeft_[static_cast<std::size_t>(ty)]; }
    double RowRight(int ty) const { return rowRight_[static_cast<std::size_t>(ty)]; }
    // Beyond a few marked tiles in a hundred, long lines cross most of them: planning a
    // painting of them alone would cost a good part of painting everything.
    static constexpr double kMostDirty = 0.06;
    bool TooDirty() const { return dirty_ > kMostDirty * tilesX_ * static_cast<double>(tilesY_); }
    int TilesX() const { return tilesX_; }
    bool TileDirty(int tx, int ty) const {
        return tiles_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesX_) +
                      static_cast<std::size_t>(tx)] != 0;
    }

  private:
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    std::vector<std::uint8_t> tiles_;
    std::vector<std::int32_t> sums_; // (tilesY_ + 1) rows of tilesX_ + 1
    std::vector<double> rowLeft_, rowRight_;
    int dirty_ = 0; // the marked tiles, counted as they are marked
};

} // namespace raster
