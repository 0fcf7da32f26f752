#pragma once

// Filling a run of pixels in a row. Most runs of a stroke are a few pixels long, and the
// general fill's loops and their exits cost more than the pixels there: a short run is a few
// stores that overlap rather than a loop whose length the branches have to guess.

#include "view/RasterPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace raster {

// Sets row[xs .. xe], xs <= xe, to p.
inline __attribute__((always_inline)) void FillRun(Pixel* row, int xs, int xe, Pixel p) {
    Pixel* const d = row + xs;
    const int n = xe - xs + 1;
    if (n <= 4) {
        if (n == 1) {
            d[0] = p;
            return;
        }
        const Pixel two[2] = {p, p};
        std::memcpy(d, two, sizeof two);
        std::memcpy(d + n - 2, two, sizeof two);
        return;
    }
    if (n <= 8) {
        const Pixel four[4] = {p, p, p, p};
        std::memcpy(d, four, sizeof four);
        std::memcpy(d + n - 4, four, sizeof four);
        return;
    }
    std::fill(d, d + n, p);
}

// A span that fills runs in one pixel value, in rows of a buffer that hold its buffer indices
// from `first` on: buffer index i is rows[i - first]. The stroke rows know it, and fill the
// runs along a stroke without a branch on each (FillMiddleRuns).
struct RowFill {
    Pixel* rows;
    std::size_t first, stride;
    Pixel pixel;

    Pixel* Row(int y) const { return rows + (static_cast<std::size_t>(y) * stride - first); }
    void operator()(int y, int xs, int xe) const { FillRun(Row(y), xs, xe, pixel); }
};

} // namespace raster
