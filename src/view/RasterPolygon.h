#pragma once

// Polygons filled by the even-odd rule.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// The pixels of a polygon by the even-odd rule at pixel centres, a corner naming the centre of
// its pixel (corners have integer x and y). Each edge holds its upper end and not its lower
// one, so a shared corner counts once. `crossings` is the scan line's storage, reused.
template <class Corner, class Span>
void FillPolygon(const Corner* corners, int count, int width, int height,
                 std::vector<double>& crossings, Span&& span) {
    std::int64_t top = corners[0].y, bottom = corners[0].y;
    for (int k = 1; k < count; ++k) {
        top = std::min<std::int64_t>(top, corners[k].y);
        bottom = std::max<std::int64_t>(bottom, corners[k].y);
    }
    const std::int64_t first = std::max<std::int64_t>(top, 0);
    const std::int64_t last = std::min<std::int64_t>(bottom - 1, height - 1);
    for (std::int64_t y = first; y <= last; ++y) {
        crossings.clear();
        for (int k = 0; k < count; ++k) {
            const Corner& a = corners[k];
            const Corner& b = corners[k + 1 < count ? k + 1 : 0];
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                const double ax = a.x, ay = a.y;
                crossings.push_back(ax + (y - ay) * (b.x - ax) / (b.y - ay));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double xs = std::max(std::ceil(crossings[k]), 0.0);
            const double xe = std::min(std::ceil(crossings[k + 1]) - 1, width - 1.0);
            if (xs <= xe) {
                span(static_cast<int>(y), static_cast<int>(xs), static_cast<int>(xe));
            }
        }
    }
}

} // namespace raster
