#pragma once

// Clipping, and the scan conversion of one-pixel lines: whole, in bands of rows, made ready once
// for many bands, and stepped past stretches a caller need not see.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace raster {

// Coordinates farther than this outside the buffer are clipped away in floating point
// first, so that the exact integer stepping below never overflows.
inline constexpr double kClipMargin = 1 << 20;

// std::nearbyint in the default rounding mode (halves to even), without the library call it is
// when the processor lacks a rounding instruction: below 2^52 adding and taking away 2^52 with
// the value's sign leaves it rounded to a whole number; from there on every value is whole.
// NaN stays NaN and infinities stay infinite.
inline double RoundHalfEven(double v) {
    constexpr double kWhole = 0x1p52;
    if (!(std::abs(v) < kWhole)) {
        return v;
    }
    const double shift = std::copysign(kWhole, v);
    return (v + shift) - shift;
}

// Clips the segment (x0, y0)–(x1, y1) to [xmin, xmax] × [ymin, ymax] (Liang–Barsky).
// Returns false when nothing of it lies inside or a coordinate is not finite.
inline bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin,
                        double xmax, double ymax) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return false;
    }
    double t0 = 0, t1 = 1;
    int k0 = -1, k1 = -1; // the edges that cut each end
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) {
                return false;
            }
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0 && t > t0) {
            t0 = t;
            k0 = k;
        } else if (p[k] > 0 && t < t1) {
            t1 = t;
            k1 = k;
        }
        if (t0 > t1) {
            return false;
        }
    }
    // A cut end lies exactly on its edge; the other coordinate is interpolated along the
    // axis that was cut, which keeps far horizontal and vertical lines exact.
    const double edges[4] = {xmin, xmax, ymin, ymax};
    const double ax = x0, ay = y0, bx = x1, by = y1;
    const auto cut = [&](int k, double& x, double& y) {
        if (k < 2) {
            x = edges[k];
            y = ay + (by - ay) * ((x - ax) / (bx - ax));
        } else {
            y = edges[k];
            x = ax + (bx - ax) * ((y - ay) / (by - ay));
        }
    };
    if (k0 >= 0) {
        cut(k0, x0, y0);
    }
    if (k1 >= 0) {
        cut(k1, x1, y1);
    }
    return true;
}

// Brings a segment given in (unrounded) pixel coordinates into integer range: rounds its
// ends to the nearest pixel, halves to even, after clipping it to the buffer widened by
// kClipMargin when an end lies beyond that. Returns false when nothing of it can be seen.
inline bool RoundSegment(double x0, double y0, double x1, double y1, int width, int height,
                         std::int64_t out[4]) {
    const double lo = -kClipMargin;
    const double hiX = width + kClipMargin, hiY = height + kClipMargin;
    const auto inside = [&](double x, double y) {
        return x >= lo && x <= hiX && y >= lo && y <= hiY;
    };
    if (!(inside(x0, y0) && inside(x1, y1)) && !ClipSegment(x0, y0, x1, y1, lo, lo, hiX, hiY)) {
        return false;
    }
    out[0] = static_cast<std::int64_t>(RoundHalfEven(x0));
    out[1] = static_cast<std::int64_t>(RoundHalfEven(y0));
    out[2] = static_cast<std::int64_t>(RoundHalfEven(x1));
    out[3] = static_cast<std::int64_t>(RoundHalfEven(y1));
    return true;
}

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

// Where a one-pixel line's visible steps begin: steps iLo .. iHi are visited, step iLo being
// buffer index `index` at major coordinate a and minor coordinate b (x and y, or y and x when
// the line is steep), with error term rem.
struct ThinLineSteps {
    std::int64_t iLo, iHi;
    std::int64_t index, rem;
    std::int64_t a, b, sa, sb;
    std::int64_t stepMajor, stepMinor, twoNa, twoNb;
    bool steep;
};

// A one-pixel line's ends in the order it is stepped: along the increasing major axis, so that
// a line covers the same pixels in either direction (the rounding of halves would otherwise
// follow the direction). When the ends are swapped, whether the last end is drawn goes with it
// to the first end stepped.
struct SteppedLine {
    std::int64_t a0, b0; // the first end stepped, major and minor coordinate
    std::int64_t na, db; // how far the line goes along the major axis (not back) and the minor
    bool steep, includeFirst, includeLast;
};

[[gnu::always_inline]] inline SteppedLine
StepOrder(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool includeLast) {
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    bool includeFirst = true;
    if ((steep ? y1 - y0 : x1 - x0) < 0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        includeFirst = includeLast;
        includeLast = true;
    }
    return {steep ? y0 : x0,
            steep ? x0 : y0,
            steep ? y1 - y0 : x1 - x0,
            steep ? x1 - x0 : y1 - y0,
            steep,
            includeFirst,
            includeLast};
}

// Solves for the first visible step of the line from pixel (x0, y0) to (x1, y1) within columns
// 0 .. width - 1 and rows rowLo .. rowHi; false when none is visible.
[[gnu::always_inline]] inline bool StartThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                                 std::int64_t y1, bool includeLast, int width,
                                                 int rowLo, int rowHi, ThinLineSteps& s) {
    const SteppedLine line = StepOrder(x0, y0, x1, y1, includeLast);
    const bool steep = line.steep, includeFirst = line.includeFirst;
    includeLast = line.includeLast;
    const std::int64_t a0 = line.a0, b0 = line.b0, na = line.na, nb = std::abs(line.db);
    const std::int64_t sa = 1, sb = line.db < 0 ? -1 : 1;
    const std::int64_t majorMin = steep ? rowLo : 0, majorMax = steep ? rowHi : width - 1;
    const std::int64_t minorMin = steep ? 0 : rowLo, minorMax = steep ? width - 1 : rowHi;
    const std::int64_t last = includeLast ? na : na - 1;
    if (last < 0) {
        return false;
    }
    const std::int64_t twoNa = 2 * std::max<std::int64_t>(na, 1), twoNb = 2 * nb;
    std::int64_t iLo = includeFirst ? 0 : 1, iHi = last;
    std::int64_t numerator = 2 * iLo * nb + na;
    std::int64_t offset = 0; // the minor offset of step iLo
    const bool inside = std::min(x0, x1) >= 0 && std::max(x0, x1) < width &&
                        std::min(y0, y1) >= rowLo && std::max(y0, y1) <= rowHi;
    if (inside) {
        // Every pixel lies between the ends: nothing to cut, and the first minor offset is 0
        // or, one step in, 0 or 1 (nb <= na).
        offset = numerator >= twoNa ? 1 : 0;
    } else {
        iLo = std::max(iLo, sa > 0 ? majorMin - a0 : a0 - majorMax);
        iHi = std::min(iHi, sa > 0 ? majorMax - a0 : a0 - majorMin);
        const std::int64_t kLo = std::max<std::int64_t>(sb > 0 ? minorMin - b0 : b0 - minorMax, 0);
        const std::int64_t kHi = sb > 0 ? minorMax - b0 : b0 - minorMin;
        if (kLo > kHi) {
            return false;
        }
        if (nb == 0) {
            if (kLo > 0) {
                return false;
            }
        } else {
            // offset(i) >= k  <=>  i >= (2k - 1) na / 2nb;  offset(i) <= k  <=>  i < (2k + 1) na /
            // 2nb
            iLo = std::max(iLo, CeilDiv((2 * kLo - 1) * na, 2 * nb));
            iHi = std::min(iHi, CeilDiv((2 * kHi + 1) * na, 2 * nb) - 1);
        }
        if (iLo > iHi) {
            return false;
        }
        numerator = 2 * iLo * nb + na;
        offset = numerator / twoNa;
    }
    s.iLo = iLo;
    s.iHi = iHi;
    s.rem = numerator - offset * twoNa;
    s.a = a0 + sa * iLo;
    s.b = b0 + sb * offset;
    s.sa = sa;
    s.sb = sb;
    // Step through buffer indices: one major step, and a minor one when the error overflows.
    const std::int64_t majorStride = steep ? width : 1, minorStride = steep ? 1 : width;
    s.index = steep ? s.a * width + s.b : s.b * width + s.a;
    s.stepMajor = sa * majorStride;
    s.stepMinor = sb * minorStride;
    s.twoNa = twoNa;
    s.twoNb = twoNb;
    s.steep = steep;
    return true;
}

// The quotient of whole numbers below 2^52 in magnitude, rounded up, and of a non-negative one
// rounded down. A double's quotient of them is exact, or within less than the distance to the
// next whole number (which is at least 1 / q), so it rounds to the same whole number.
inline std::int64_t CeilQuotient(std::int64_t p, std::int64_t q) {
    const double x = static_cast<double>(p) / static_cast<double>(q);
    const std::int64_t t = static_cast<std::int64_t>(x); // towards zero
    return t + (static_cast<double>(t) < x ? 1 : 0);
}
inline std::int64_t FloorQuotientOfPositive(std::int64_t p, std::int64_t q) {
    return static_cast<std::int64_t>(static_cast<double>(p) / static_cast<double>(q));
}

// Lines of at least this many steps are stepped in two strides side by side.
inline constexpr std::int64_t kTwoStrides = 16;

// Visits the steps that StartThinLine found: one major step each, and a minor one when the
// error overflows. Whether a step takes a minor one follows the slope: over a whole line a
// branch predictor learns much of it, but over the short pieces of lines that bands of rows
// paint it is as good as random, and there `branchless` chooses it without a branch.
template <bool branchless = false, class Plot>
[[gnu::always_inline]] inline void PlotThinLineSteps(const ThinLineSteps& s, Plot&& plot) {
    std::int64_t index = s.index, rem = s.rem;
    const std::int64_t stepMajor = s.stepMajor, stepMinor = s.stepMinor;
    const std::int64_t overflow = s.twoNb - s.twoNa, stepBoth = stepMajor + stepMinor;
    const auto step = [&](std::int64_t & at, std::int64_t & error) __attribute__((always_inline)) {
        if constexpr (branchless) {
            const std::int64_t over = error + overflow;
            const std::int64_t none = over >> 63; // all ones when no minor step is taken
            error = over + (none & s.twoNa);
            at += stepBoth - (none & stepMinor);
        } else {
            at += stepMajor;
            error += s.twoNb;
            if (error >= s.twoNa) {
                error -= s.twoNa;
                at += stepMinor;
            }
        }
    };
    std::int64_t i = s.iLo;
    const std::int64_t steps = s.iHi - s.iLo + 1;
    if (steps >= kTwoStrides) {
        // The first and the second half of the steps side by side: each step waits for the
        // error of the one before, and two of them at a time keep the processor busier. The
        // second half starts where `half` steps take the first: they add half × twoNb to the
        // error, and a minor step for each twoNa of it (the error stays below twoNa, and twoNb
        // is at most twoNa). A line plots each pixel once, so the order of its plots does not
        // matter.
        const std::int64_t half = steps / 2;
        const std::int64_t grown = rem + half * s.twoNb;
        const std::int64_t minors = FloorQuotientOfPositive(grown, s.twoNa);
        std::int64_t remLater = grown - minors * s.twoNa;
        std::int64_t indexLater = index + half * stepMajor + minors * stepMinor;
        for (std::int64_t t = 0; t < half; ++t) {
            plot(static_cast<std::size_t>(index));
            plot(static_cast<std::size_t>(indexLater));
            step(index, rem);
            step(indexLater, remLater);
        }
        index = indexLater;
        rem = remLater;
        i += 2 * half;
    }
    for (; i <= s.iHi; ++i) {
        plot(static_cast<std::size_t>(index));
        step(index, rem);
    }
}

// A one-pixel line made ready to be started in many bands of rows: what StartThinLine works
// out from its ends alone, and the steps within the columns, which are the same in every
// band. Its values are those of ends within kClipMargin of the buffer, so 32 bits hold them.
struct ThinLineSetup {
    std::int32_t a0, b0;         // the first end stepped, major and minor coordinate
    std::int32_t na, nb;         // how far the line goes along the major and the minor axis
    std::int32_t stepLo, stepHi; // the steps within the columns; none when stepLo > stepHi
    std::int32_t sb;             // the minor direction, 1 or -1; the major one is always 1
    bool steep;
};

inline void PrepareThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                            bool includeLast, int width, ThinLineSetup& setup) {
    const SteppedLine line = StepOrder(x0, y0, x1, y1, includeLast);
    const bool steep = line.steep;
    const std::int64_t a0 = line.a0, b0 = line.b0, na = line.na, nb = std::abs(line.db);
    const std::int64_t sb = line.db < 0 ? -1 : 1;
    std::int64_t lo = line.includeFirst ? 0 : 1, hi = line.includeLast ? na : na - 1;
    if (steep) {
        // The columns are the minor axis.
        const std::int64_t kLo = std::max<std::int64_t>(sb > 0 ? -b0 : b0 - (width - 1), 0);
        const std::int64_t kHi = sb > 0 ? width - 1 - b0 : b0;
        if (kLo > kHi || (nb == 0 && kLo > 0)) {
            hi = lo - 1;
        } else if (nb != 0) {
            lo = std::max(lo, CeilDiv((2 * kLo - 1) * na, 2 * nb));
            hi = std::min(hi, CeilDiv((2 * kHi + 1) * na, 2 * nb) - 1);
        }
    } else {
        lo = std::max(lo, -a0);
        hi = std::min<std::int64_t>(hi, width - 1 - a0);
    }
    setup.a0 = static_cast<std::int32_t>(a0);
    setup.b0 = static_cast<std::int32_t>(b0);
    setup.na = static_cast<std::int32_t>(na);
    setup.nb = static_cast<std::int32_t>(nb);
    // A first step beyond 32 bits, or a last one below, is one of a line with no step within.
    setup.stepLo = static_cast<std::int32_t>(
        std::min<std::int64_t>(lo, std::numeric_limits<std::int32_t>::max()));
    setup.stepHi = static_cast<std::int32_t>(
        std::max<std::int64_t>(hi, std::numeric_limits<std::int32_t>::min()));
    setup.sb = static_cast<std::int32_t>(sb);
    setup.steep = steep;
}

// StartThinLine for a line made ready by PrepareThinLine: the same steps, found with fewer
// branches and the divisions of its band only.
[[gnu::always_inline]] inline bool StartPreparedThinLine(const ThinLineSetup& line, int width,
                                                         int rowLo, int rowHi, ThinLineSteps& s) {
    std::int64_t iLo = line.stepLo, iHi = line.stepHi;
    const std::int64_t na = line.na, nb = line.nb;
    if (line.steep) {
        iLo = std::max<std::int64_t>(iLo, rowLo - line.a0);
        iHi = std::min<std::int64_t>(iHi, rowHi - line.a0);
    } else {
        // The rows are the minor axis: offset(i) >= k  <=>  i >= (2k - 1) na / 2nb.
        const std::int64_t kLo =
            std::max<std::int64_t>(line.sb > 0 ? rowLo - line.b0 : line.b0 - rowHi, 0);
        const std::int64_t kHi = line.sb > 0 ? rowHi - line.b0 : line.b0 - rowLo;
        if (kLo > kHi || (nb == 0 && kLo > 0)) {
            return false;
        }
        if (nb != 0) {
            iLo = std::max(iLo, CeilQuotient((2 * kLo - 1) * na, 2 * nb));
            iHi = std::min(iHi, CeilQuotient((2 * kHi + 1) * na, 2 * nb) - 1);
        }
    }
    if (iLo > iHi) {
        return false;
    }
    const std::int64_t twoNa = 2 * std::max<std::int64_t>(na, 1), twoNb = 2 * nb;
    const std::int64_t numerator = 2 * iLo * nb + na;
    const std::int64_t offset = FloorQuotientOfPositive(numerator, twoNa);
    s.iLo = iLo;
    s.iHi = iHi;
    s.rem = numerator - offset * twoNa;
    s.a = line.a0 + iLo;
    s.b = line.b0 + line.sb * offset;
    s.sa = 1;
    s.sb = line.sb;
    s.index = line.steep ? s.a * width + s.b : s.b * width + s.a;
    s.stepMajor = line.steep ? width : 1;
    s.stepMinor = line.steep ? line.sb : line.sb * static_cast<std::int64_t>(width);
    s.twoNa = twoNa;
    s.twoNb = twoNb;
    s.steep = line.steep;
    return true;
}

// A one-pixel line from pixel (x0, y0) to (x1, y1), Bresenham's: along the major axis one
// pixel per step, the minor offset of step i being i × minor / major rounded half up. Only
// the steps inside columns 0 .. width - 1 and rows rowLo .. rowHi are visited; the first is
// found by solving for it, not by stepping, so a line cut into bands of rows covers exactly
// the pixels the whole line covers. Both ends are within kClipMargin of the buffer (see
// RoundSegment). Hands plot the buffer index y × width + x of each pixel.
// Inlined always, so that the sink's state stays in registers: stores of pixels could alias it
// in a call.
template <class Plot>
[[gnu::always_inline]] inline void ThinLineRows(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                                std::int64_t y1, bool includeLast, int width,
                                                int rowLo, int rowHi, Plot&& plot) {
    ThinLineSteps s;
    if (StartThinLine(x0, y0, x1, y1, includeLast, width, rowLo, rowHi, s)) {
        PlotThinLineSteps(s, plot);
    }
}

// ThinLineRows that may leave out stretches of the line: before a stretch of 64 steps, and
// then of 8, it asks skip(xLo, xHi, yLo, yHi) about a box that holds every pixel of the
// stretch, and when skip says so it jumps over the stretch without plotting it. The pixels it
// plots are those of ThinLineRows. The box's bounds may lie outside the buffer by a pixel.
template <class Skip, class Plot>
[[gnu::always_inline]] inline void
ThinLineRowsSkipping(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                     bool includeLast, int width, int rowLo, int rowHi, Skip&& skip, Plot&& plot) {
    ThinLineSteps s;
    if (!StartThinLine(x0, y0, x1, y1, includeLast, width, rowLo, rowHi, s)) {
        return;
    }
    std::int64_t index = s.index, rem = s.rem, a = s.a, b = s.b;
    const std::int64_t stepMajor = s.stepMajor, stepMinor = s.stepMinor;
    const std::int64_t twoNa = s.twoNa, twoNb = s.twoNb;
    // n steps add n × twoNb = q × twoNa + r to the error, so they take q minor steps, or q + 1
    // when the error left plus r reaches twoNa.
    constexpr std::int64_t kLong = 64, kShort = 8;
    const std::int64_t qLong = kLong * twoNb / twoNa, rLong = kLong * twoNb - qLong * twoNa;
    const std::int64_t qShort = kShort * twoNb / twoNa, rShort = kShort * twoNb - qShort * twoNa;
    // The minor step is chosen without a branch, as in ThinLineRows.
    const std::int64_t overflow = twoNb - twoNa, stepBoth = stepMajor + stepMinor;
    // Whether the box of `steps` steps from here, `minor` of them minor ones, may be skipped.
    const auto skipped = [&](std::int64_t steps, std::int64_t minor) {
        const std::int64_t aEnd = a + s.sa * (steps - 1), bEnd = b + s.sb * minor;
        const std::int64_t aLo = std::min(a, aEnd), aHi = std::max(a, aEnd);
        const std::int64_t bLo = std::min(b, bEnd), bHi = std::max(b, bEnd);
        return s.steep ? skip(bLo, bHi, aLo, aHi) : skip(aLo, aHi, bLo, bHi);
    };
    // Jumps n steps that take `minor` minor steps, rem + r being the error after them before
    // the last overflow is taken away.
    const auto jump = [&](std::int64_t n, std::int64_t minor, std::int64_t remAfter) {
        index += n * stepMajor + minor * stepMinor;
        rem = remAfter >= twoNa ? remAfter - twoNa : remAfter;
        a += s.sa * n;
        b += s.sb * minor;
    };
    std::int64_t i = s.iLo;
    while (i <= s.iHi) {
        if (s.iHi - i + 1 >= kLong) {
            const std::int64_t minor = qLong + (rem + rLong >= twoNa ? 1 : 0);
            if (skipped(kLong, minor)) {
                jump(kLong, minor, rem + rLong);
                i += kLong;
                continue;
            }
        }
        // Up to 64 steps in stretches of 8, then the long stretch is tried again.
        for (int k = 0; k < 8 && i <= s.iHi; ++k) {
            const std::int64_t n = std::min(kShort, s.iHi - i + 1);
            const std::int64_t minor = qShort + (rem + rShort >= twoNa ? 1 : 0);
            if (skipped(n, minor)) {
                if (n < kShort) {
                    return; // the rest of the line lies in the box
                }
                jump(kShort, minor, rem + rShort);
                i += kShort;
                continue;
            }
            for (std::int64_t j = 0; j < n; ++j) {
                plot(static_cast<std::size_t>(index));
                const std::int64_t over = rem + overflow;
                const std::int64_t none = over >> 63;
                rem = over + (none & twoNa);
                index += stepBoth - (none & stepMinor);
            }
            a += s.sa * n;
            b += s.sb * minor; // exact when n is kShort; the line ends otherwise
            i += n;
        }
    }
}

// ThinLineRows over the whole buffer.
template <class Plot>
void ThinLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool includeLast,
              int width, int height, Plot&& plot) {
    ThinLineRows(x0, y0, x1, y1, includeLast, width, 0, height - 1, std::forward<Plot>(plot));
}

} // namespace raster
