// The wide strokes' runs, row by row: the rows along a stroke are worked out two at a time, and
// must give exactly the runs that the stroke's rows one at a time give, and the same pixels
// when they are filled into rows.

#include "RasterStrokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace {

using RowRun = std::tuple<int, int, int>;

// A fixed sequence of numbers spread over [lo, hi), the same on every run.
struct Uniform {
    std::uint64_t seed;
    double operator()(double lo, double hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(seed >> 11) * 0x1p-53;
    }
    int Int(int lo, int hi) { return static_cast<int>(std::floor((*this)(lo, hi + 1.0))); }
};

// The stroke as one loop over its rows that decides for each row whether it lies along the
// stroke or near an end.
std::vector<RowRun> RowByRow(double ax, double ay, double bx, double by, double r, int width,
                             int height, int rowLo, int rowHi) {
    std::vector<RowRun> runs;
    const auto span = [&runs](int y, int xs, int xe) { runs.emplace_back(y, xs, xe); };
    int first = 0, last = 0;
    if (!raster::RowRange(std::min(ay, by) - r, std::max(ay, by) + r, height, first, last)) {
        return runs;
    }
    first = std::max(first, rowLo);
    last = std::min(last, rowHi);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy, r2 = r * r;
    const bool band = len2 > 0;
    const double slopeCross = dy != 0 ? dx / dy : 0;
    const double halfCross = dy != 0 ? std::abs(r * std::sqrt(len2) / dy) : 0;
    const double slopeDot = dx != 0 ? -dy / dx : 0, lenDot = dx != 0 ? len2 / dx : 0;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    int middleFirst = 1, middleLast = 0;
    if (dy != 0) {
        const double margin = r * std::abs(dx) / (std::sqrt(len2) * std::abs(dy));
        const double from = ay + margin * dy, to = by - margin * dy;
        const double top = std::min(from, to) + 1e-9, bottom = std::max(from, to) - 1e-9;
        if (margin < 0.5 && top <= bottom && top < height && bottom > 0) {
            middleFirst = static_cast<int>(std::ceil(std::max(top, 0.0) - 0.5));
            middleLast = static_cast<int>(std::floor(std::min(bottom, double(height)) - 0.5));
        }
    }
    for (int y = first; y <= last; ++y) {
        const double yc = y + 0.5;
        const double va = yc - ay, vb = yc - by;
        if (y >= middleFirst && y <= middleLast) {
            const double centre = ax + slopeCross * va;
            raster::EmitRun(y, centre - halfCross, centre + halfCross, width, span);
            continue;
        }
        double lo = kInf, hi = -kInf;
        if (va * va <= r2) {
            const double h = std::sqrt(r2 - va * va);
            lo = ax - h;
            hi = ax + h;
        }
        if (vb * vb <= r2) {
            const double h = std::sqrt(r2 - vb * vb);
            lo = std::min(lo, bx - h);
            hi = std::max(hi, bx + h);
        }
        if (band) {
            double uLo = -kInf, uHi = kInf;
            if (dy != 0) {
                uLo = slopeCross * va - halfCross;
                uHi = slopeCross * va + halfCross;
            } else if (std::abs(va) > r) {
                uLo = kInf;
            }
            if (dx != 0) {
                const double p = slopeDot * va, q = p + lenDot;
                uLo = std::max(uLo, std::min(p, q));
                uHi = std::min(uHi, std::max(p, q));
            } else if (dy * va < 0 || dy * va > len2) {
                uLo = kInf;
            }
            if (uLo <= uHi) {
                lo = std::min(lo, ax + uLo);
                hi = std::max(hi, ax + uHi);
            }
        }
        if (lo <= hi) {
            raster::EmitRun(y, lo, hi, width, span);
        }
    }
    return runs;
}

std::vector<RowRun> Capsule(double ax, double ay, double bx, double by, double r, int width,
                            int height, int rowLo, int rowHi) {
    std::vector<RowRun> runs;
    raster::CapsuleRows(ax, ay, bx, by, r, width, height, rowLo, rowHi,
                        [&runs](int y, int xs, int xe) { runs.emplace_back(y, xs, xe); });
    return runs;
}

TEST(RasterStrokes, MiddleRowsGiveTheRunsOfOneRowAtATime) {
    Uniform u{12345};
    const double slopes[] = {0.0, 1.0, -1.0, 0.5, -2.0, 1e-7, 123.456};
    for (int n = 0; n < 20000; ++n) {
        const int width = u.Int(1, 1000);
        const double span = n % 4 == 0 ? 1e6 : 2.0 * width;
        double ax = u(-span, span), ay = u(-800, 800);
        double slope = n % 3 == 0 ? slopes[u.Int(0, 6)] : u(-20, 20);
        if (n % 5 == 1) {
            // Ends that fall on pixel centres and edges, where rounding up and down differ.
            ax = u.Int(-20, width + 20) + 0.5 * u.Int(0, 1);
            ay = u.Int(-20, 700) + 0.5 * u.Int(0, 1);
            slope = u.Int(-4, 4) * 0.5;
        }
        // Half widths of the wide pens, and of pens whose ends fall on pixel centres.
        const double halfCross = n % 2 == 0 ? u.Int(1, 8) * 0.5 : u(0, 10);
        const int from = u.Int(-5, 700), to = from + u.Int(-1, 120);
        std::vector<RowRun> expected, actual;
        const auto expect = [&expected](int y, int xs, int xe) {
            expected.emplace_back(y, xs, xe);
        };
        for (int y = from; y <= to; ++y) {
            const double va = (y + 0.5) - ay;
            const double centre = ax + slope * va;
            raster::EmitRun(y, centre - halfCross, centre + halfCross, width, expect);
        }
        const auto record = [&actual](int y, int xs, int xe) { actual.emplace_back(y, xs, xe); };
        raster::MiddleRuns(from, to, ax, ay, slope, halfCross, width, record);
        ASSERT_EQ(actual, expected) << "case " << n << ": ax " << ax << " ay " << ay << " slope "
                                    << slope << " half " << halfCross << " width " << width;
        // Filled into rows of pixels, where runs that lie in the buffer are written with stores
        // that overlap: the same pixels and no other.
        const int top = std::max(from, 0);
        if (top > to) {
            continue;
        }
        const std::size_t w = static_cast<std::size_t>(width);
        std::vector<Pixel> filled((static_cast<std::size_t>(to - top) + 1) * w, 0);
        std::vector<Pixel> runs = filled;
        for (const auto& [y, xs, xe] : expected) {
            if (y >= top) {
                std::fill_n(runs.begin() + static_cast<std::ptrdiff_t>((y - top) * w + xs),
                            xe - xs + 1, 7u);
            }
        }
        const raster::RowFill fill{filled.data(), static_cast<std::size_t>(top) * w, w, 7u};
        raster::MiddleRuns(top, to, ax, ay, slope, halfCross, width, fill);
        ASSERT_EQ(filled, runs) << "case " << n << ": ax " << ax << " ay " << ay << " slope "
                                << slope << " half " << halfCross << " width " << width;
    }
}

TEST(RasterStrokes, StrokesGiveTheRunsOfTheirRowsOneAtATime) {
    Uniform u{777};
    constexpr int kWidth = 893, kHeight = 649;
    for (int n = 0; n < 20000; ++n) {
        // Mostly the picture's own strokes, on pixel corners; then any end points.
        const bool corners = n % 2 == 0;
        const double reach = corners ? 2 * u.Int(1, 3) : u(0.2, 12);
        // Odd pens are centred on pixel centres, and an even one there puts its edges on them.
        const double c = corners ? (n % 4 == 0 ? 0.5 : 0.0) : u(0, 1);
        double ax = u(-100, kWidth + 100), ay = u(-100, kHeight + 100);
        double bx = u(-100, kWidth + 100), by = u(-100, kHeight + 100);
        if (corners) {
            ax = std::round(ax), ay = std::round(ay), bx = std::round(bx), by = std::round(by);
        }
        switch (n % 7) {
        case 0:
            bx = ax;
            break; // vertical
        case 1:
            by = ay;
            break; // level
        case 2:
            bx = ax + (by - ay);
            break; // 45 degrees
        case 3:
            bx = ax, by = ay;
            break; // a dot
        case 4:
            ax += 1e5, bx -= 3e5;
            break; // from far outside to far outside
        default:
            break;
        }
        const int rowLo = n % 5 == 0 ? u.Int(0, kHeight - 1) : 0;
        const int rowHi = n % 5 == 0 ? rowLo + u.Int(0, 100) : kHeight - 1;
        const double r = reach / 2;
        ASSERT_EQ(Capsule(ax + c, ay + c, bx + c, by + c, r, kWidth, kHeight, rowLo, rowHi),
                  RowByRow(ax + c, ay + c, bx + c, by + c, r, kWidth, kHeight, rowLo, rowHi))
            << "case " << n << ": " << ax << "," << ay << " - " << bx << "," << by << " r " << r;
    }
}

} // namespace
