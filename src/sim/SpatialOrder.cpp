/*
 * Computes a memory order for points that puts neighbours in the plane near each other.
 * HilbertOrder scales positions onto a square grid, takes each cell's distance along the curve and
 * sorts by it. LocalOrder then measures how far apart link ends lie in that order and in the index
 * order, and returns whichever has the smaller total.
 */
#include "SpatialOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Cells per side of the grid: 2^10, finer than any design's points are apart.
constexpr int kOrderBits = 10;
constexpr std::uint32_t kSide = 1u << kOrderBits;

// The distance along the Hilbert curve of the cell (x, y), both below kSide.
std::uint32_t HilbertDistance(std::uint32_t x, std::uint32_t y) {
    std::uint32_t d = 0;
    for (std::uint32_t s = kSide / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) != 0 ? 1 : 0;
        const std::uint32_t ry = (y & s) != 0 ? 1 : 0;
        // Numbers the quadrants in curve order: (0,0) is 0, (0,1) is 1, (1,1) is 2 and (1,0) is 3.
        // Each quadrant passed skips s * s cells, so the distance stays below 2^20.
        d += s * s * ((3 * rx) ^ ry);
        // Turns the quadrant so that the curve inside it runs from where the last one ended.
        if (ry == 0) {
            if (rx == 1) {
                // This also flips bits already used, which is harmless because later rounds test
                // lower bits only.
                x = kSide - 1 - x;
                y = kSide - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

} // namespace

std::vector<std::int32_t> HilbertOrder(const ScenePoint* points, int count) {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const float x = points[i].PosX, y = points[i].PosY;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            continue;
        }
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // One extent for both axes keeps the cells square. The 1e-30 floor avoids dividing by zero
    // when all points coincide or none is finite.
    const double extent =
        std::max({static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY, 1e-30});
    const double scale = (kSide - 1) / extent;
    const auto cell = [&](float v, float low) {
        if (!std::isfinite(v)) {
            return std::uint32_t{0};
        }
        // With low 0 and extent 10 the scale is 102.3, so 5 gives 511.5 and lands in cell 511.
        const double c = std::floor((static_cast<double>(v) - low) * scale);
        return static_cast<std::uint32_t>(std::clamp(c, 0.0, static_cast<double>(kSide - 1)));
    };
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint64_t d =
            HilbertDistance(cell(points[i].PosX, minX), cell(points[i].PosY, minY));
        // The distance in the high half decides first and the index in the low half breaks ties,
        // so no two keys are equal and an unstable sort still gives one fixed result.
        keys[static_cast<std::size_t>(i)] = d << 32 | static_cast<std::uint32_t>(i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::int32_t> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(keys[static_cast<std::size_t>(i)] & 0xFFFFFFFFu);
    }
    return order;
}

std::vector<std::int32_t> LocalOrder(const ScenePoint* points, int count, const SceneLink* links,
                                     int linkCount) {
    std::vector<std::int32_t> order = HilbertOrder(points, count);
    std::vector<std::int32_t> place(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Inverts the order: {2, 0, 1} gives place[2] = 0, place[0] = 1 and place[1] = 2.
        place[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i;
    }
    std::int64_t ownSpan = 0, curveSpan = 0;
    for (int l = 0; l < linkCount; ++l) {
        // As unsigned, a negative index becomes huge, so one comparison rejects both bad
        // directions.
        const unsigned a = static_cast<unsigned>(links[l].P1);
        const unsigned b = static_cast<unsigned>(links[l].P2);
        if (a < static_cast<unsigned>(count) && b < static_cast<unsigned>(count)) {
            ownSpan += std::abs(static_cast<std::int64_t>(a) - b);
            curveSpan += std::abs(static_cast<std::int64_t>(place[a]) - place[b]);
        }
    }
    // A tie keeps the index order, which includes the case of no valid links, where both sums are
    // 0.
    if (ownSpan <= curveSpan) {
        for (int i = 0; i < count; ++i) {
            order[static_cast<std::size_t>(i)] = i;
        }
    }
    return order;
}
