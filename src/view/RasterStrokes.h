#pragma once

// Runs of pixel centres, and wide strokes: the pixels within half a pen of a segment.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace raster {

// Floor and ceiling of a value already clamped to a small range; the library's versions are
// calls without SSE4.1, and a run is bounded by two of them.
inline int SmallFloor(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i);
}
inline int SmallCeil(double v) {
    const int i = static_cast<int>(v);
    return i + (v > i);
}

// Emits the columns of row y whose centres lie in [lo, hi], if any are inside the buffer.
template <class Span> void EmitRun(int y, double lo, double hi, int width, Span& span) {
    if (!(lo - 0.5 <= width - 1.0) || !(hi - 0.5 >= 0.0)) {
        return;
    }
    const int xs = std::max(SmallCeil(std::max(lo - 0.5, -1.0)), 0);
    const int xe = std::min(SmallFloor(std::min(hi - 0.5, double(width))), width - 1);
    if (xs <= xe) {
        span(y, xs, xe);
    }
}

// The visible rows whose centres lie in [top, bottom].
inline bool RowRange(double top, double bottom, int height, int& first, int& last) {
    if (!(top - 0.5 <= height - 1.0) || !(bottom - 0.5 >= 0.0)) {
        return false;
    }
    first = std::max(SmallCeil(std::max(top - 0.5, -1.0)), 0);
    last = std::min(SmallFloor(std::min(bottom - 0.5, double(height))), height - 1);
    return first <= last;
}

// Wider pens than this cover any buffer from far outside it; capping keeps the arithmetic small.
inline constexpr int kMaxPenWidth = 2048;
// The pen a draw width strokes with.
inline int PenOf(int drawWidth) {
    return std::clamp(drawWidth, 1, kMaxPenWidth);
}

// Strokes of even width are centred on the corner between four pixels, odd ones on a pixel
// centre, so that a horizontal stroke of width w covers exactly w rows.
inline double StrokeCentre(int penWidth) {
    return penWidth % 2 != 0 ? 0.5 : 0.0;
}

// The pixels whose centres lie within radius r of the segment A–B: a stroke with round ends.
// Convex, so each row is one run: the union of the two end discs and the band beside the
// segment.
// Only rows rowLo .. rowHi are visited; every row's run is the one the whole shape has there.
template <class Span>
void CapsuleRows(double ax, double ay, double bx, double by, double r, int width, int height,
                 int rowLo, int rowHi, Span&& span) {
    int first = 0, last = 0;
    if (!RowRange(std::min(ay, by) - r, std::max(ay, by) + r, height, first, last)) {
        return;
    }
    first = std::max(first, rowLo);
    last = std::min(last, rowHi);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy, r2 = r * r;
    // The band beside the segment, as offsets u = x - ax at row offset v = y - ay:
    // |cross| <= r·len gives u in slopeCross·v ± halfCross, 0 <= dot <= len² gives u between
    // slopeDot·v and slopeDot·v + lenDot. Both are linear in v, so a row costs no division.
    const bool band = len2 > 0;
    const double slopeCross = dy != 0 ? dx / dy : 0;
    const double halfCross = dy != 0 ? std::abs(r * std::sqrt(len2) / dy) : 0;
    const double slopeDot = dx != 0 ? -dy / dx : 0, lenDot = dx != 0 ? len2 / dx : 0;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Rows where the whole run |cross| <= r·len also satisfies 0 <= dot <= len²: there the
    // run is just that interval, and the end discs lie inside it, since every point of a disc
    // is within r of the line. Along a long stroke these are nearly all rows.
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
            EmitRun(y, centre - halfCross, centre + halfCross, width, span);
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
            EmitRun(y, lo, hi, width, span);
        }
    }
}

template <class Span>
void Capsule(double ax, double ay, double bx, double by, double r, int width, int height,
             Span&& span) {
    CapsuleRows(ax, ay, bx, by, r, width, height, 0, height - 1, std::forward<Span>(span));
}

} // namespace raster
