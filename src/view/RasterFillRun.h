#pragma once

// Filling a run of pixels in a row. Most runs of a stroke are a few pixels long, and the
// general fill's loops and their exits cost more than the pixels there: a short run is a few
// stores that overlap rather than a loop whose length the branches have to guess.

#include "view/RasterPixel.h"

#include <algorithm>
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

} // namespace raster
