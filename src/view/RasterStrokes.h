#pragma once

// Runs of pixel centres, and wide strokes: the pixels within half a pen of a segment.

#include "RasterFillRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
template <class Span>
inline __attribute__((always_inline)) void EmitRun(int y, double lo, double hi, int width,
                                                   Span& span) {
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

#if defined(__SSE2__)
// MiddleRuns into a RowFill's rows when every run of rows from .. to lies in the buffer and
// their lengths lie in one of the ranges below: each run is then two or four stores of pixels
// that overlap, whatever its length, and the rows take no branch. False, with nothing filled,
// when they do not. The ends are those MiddleRuns below finds, lane for lane.
inline __attribute__((always_inline)) bool FillMiddleRuns(int from, int to, double ax, double ay,
                                                          double slopeCross, double halfCross,
                                                          int width, const RowFill& fill) {
    const auto ends = [&](int y, double& lo, double& hi) {
        const double centre = ax + slopeCross * ((y + 0.5) - ay);
        lo = (centre - halfCross) - 0.5;
        hi = (centre + halfCross) - 0.5;
    };
    // Every operation on the way from a row to its ends keeps their order, so the first and the
    // last row hold the extremes.
    double loFrom = 0, hiFrom = 0, loTo = 0, hiTo = 0;
    ends(from, loFrom, hiFrom);
    ends(to, loTo, hiTo);
    const double last = width - 1.0;
    if (!(loFrom >= 0.0 && loTo >= 0.0 && hiFrom <= last && hiTo <= last)) {
        return false;
    }
    // A run holds the whole numbers between its ends, which lie 2 × halfCross apart up to a few
    // units in the last place: floor(that) of them or one more. A level stroke's rows all have
    // the same run.
    int shortest = 0, longest = 0;
    if (slopeCross == 0) {
        shortest = longest = SmallFloor(hiFrom) - SmallCeil(loFrom) + 1;
    } else {
        shortest = static_cast<int>(2 * halfCross - 1e-6);
        longest = static_cast<int>(2 * halfCross + 1e-6) + 1;
    }
    const auto rows = [&](auto store) __attribute__((always_inline)) {
        const __m128d vax = _mm_set1_pd(ax), vay = _mm_set1_pd(ay), vs = _mm_set1_pd(slopeCross);
        const __m128d vh = _mm_set1_pd(halfCross), half = _mm_set1_pd(0.5);
        const __m128i pixels = _mm_set1_epi32(static_cast<int>(fill.pixel));
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(fill.stride);
        Pixel* row = fill.Row(from);
        int y = from;
        __m128d yc = _mm_add_pd(_mm_cvtepi32_pd(_mm_setr_epi32(y, y + 1, 0, 0)), half);
        const __m128d two = _mm_set1_pd(2.0);
        for (; y < to; y += 2, yc = _mm_add_pd(yc, two), row += 2 * stride) {
            const __m128d centre = _mm_add_pd(vax, _mm_mul_pd(vs, _mm_sub_pd(yc, vay)));
            const __m128d lo = _mm_sub_pd(_mm_sub_pd(centre, vh), half);
            const __m128d hi = _mm_sub_pd(_mm_add_pd(centre, vh), half);
            // Both ends are small and not negative: truncation is the floor, and the ceiling is
            // one more where it cut something off.
            const __m128i lt = _mm_cvttpd_epi32(lo);
            const __m128i up = _mm_castpd_si128(_mm_cmpgt_pd(lo, _mm_cvtepi32_pd(lt)));
            const __m128i xs = _mm_sub_epi32(lt, _mm_shuffle_epi32(up, _MM_SHUFFLE(3, 3, 2, 0)));
            const __m128i xe = _mm_cvttpd_epi32(hi);
            store(row, _mm_cvtsi128_si32(xs), _mm_cvtsi128_si32(xe), pixels);
            store(row + stride, _mm_cvtsi128_si32(_mm_srli_si128(xs, 4)),
                  _mm_cvtsi128_si32(_mm_srli_si128(xe, 4)), pixels);
        }
        if (y == to) {
            double lo = 0, hi = 0;
            ends(y, lo, hi);
            store(row, SmallCeil(lo), SmallFloor(hi), pixels);
        }
    };
    if (shortest >= 2 && longest <= 4) {
        rows([](Pixel * row, int xs, int xe, __m128i p) __attribute__((always_inline)) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + xs), p);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + xe - 1), p);
        });
    } else if (shortest >= 4 && longest <= 8) {
        rows([](Pixel * row, int xs, int xe, __m128i p) __attribute__((always_inline)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xs), p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xe - 3), p);
        });
    } else if (shortest >= 8 && longest <= 16) {
        rows([](Pixel * row, int xs, int xe, __m128i p) __attribute__((always_inline)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xs), p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xs + 4), p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xe - 7), p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + xe - 3), p);
        });
    } else {
        return false;
    }
    return true;
}
#endif

// The runs of rows from .. to that are centre ± halfCross, centre = ax + slopeCross·(yc - ay)
// at each row's centre yc: what EmitRun makes of them, bit for bit. Two rows at a time in the
// SSE2 registers, whose lanes round as the scalar operations do; the run's ends are limited to
// the buffer before they become integers, as EmitRun's are.
template <class Span>
inline __attribute__((always_inline)) void MiddleRuns(int from, int to, double ax, double ay,
                                                      double slopeCross, double halfCross,
                                                      int width, Span& span) {
    int y = from;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<std::remove_cv_t<Span>, RowFill>) {
        if (FillMiddleRuns(from, to, ax, ay, slopeCross, halfCross, width, span)) {
            return;
        }
    }
    const __m128d vax = _mm_set1_pd(ax), vay = _mm_set1_pd(ay), vs = _mm_set1_pd(slopeCross);
    const __m128d vh = _mm_set1_pd(halfCross), half = _mm_set1_pd(0.5);
    const __m128d last = _mm_set1_pd(width - 1.0), zero = _mm_setzero_pd();
    // Row centres are whole numbers and a half, so stepping them by two is exact.
    __m128d yc = _mm_add_pd(_mm_cvtepi32_pd(_mm_setr_epi32(y, y + 1, 0, 0)), half);
    const __m128d two = _mm_set1_pd(2.0);
    for (; y < to; y += 2, yc = _mm_add_pd(yc, two)) {
        const __m128d centre = _mm_add_pd(vax, _mm_mul_pd(vs, _mm_sub_pd(yc, vay)));
        const __m128d lo = _mm_sub_pd(_mm_sub_pd(centre, vh), half);
        const __m128d hi = _mm_sub_pd(_mm_add_pd(centre, vh), half);
        // The rows whose run reaches the buffer; only their lanes become columns.
        const int inside =
            _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(lo, last), _mm_cmpge_pd(hi, zero)));
        // Limiting the ends to the buffer's columns before rounding gives what EmitRun's limits
        // after rounding give: the ceiling of max(lo, 0) and the floor of min(hi, width - 1).
        // Both are then small and not negative, so truncation is the floor, and the ceiling is
        // one more where truncation cut something off.
        const __m128d l = _mm_max_pd(lo, zero), h = _mm_min_pd(hi, last);
        const __m128i lt = _mm_cvttpd_epi32(l);
        const __m128i up = _mm_castpd_si128(_mm_cmpgt_pd(l, _mm_cvtepi32_pd(lt)));
        // The compare mask is 64 bits a lane; its low halves line up with the integers.
        const __m128i xs = _mm_sub_epi32(lt, _mm_shuffle_epi32(up, _MM_SHUFFLE(3, 3, 2, 0)));
        const __m128i xe = _mm_cvttpd_epi32(h);
        // Start and end of each row side by side, one 64-bit register a row.
        const __m128i pairs = _mm_unpacklo_epi32(xs, xe);
        const long long first = _mm_cvtsi128_si64(pairs);
        const long long second = _mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs));
        const auto emit = [&](int row, long long pair, int lane) __attribute__((always_inline)) {
            const int s = static_cast<int>(pair), e = static_cast<int>(pair >> 32);
            if ((inside >> lane & 1) != 0 && s <= e) {
                span(row, s, e);
            }
        };
        emit(y, first, 0);
        emit(y + 1, second, 1);
    }
#endif
    for (; y <= to; ++y) {
        const double va = (y + 0.5) - ay;
        const double centre = ax + slopeCross * va;
        EmitRun(y, centre - halfCross, centre + halfCross, width, span);
    }
}

// What every row of a stroke with round ends shares, worked out once for a stroke that many
// bands paint. The band beside the segment, as offsets u = x - ax at row offset v = y - ay:
// |cross| <= r·len gives u in slopeCross·v ± halfCross, 0 <= dot <= len² gives u between
// slopeDot·v and slopeDot·v + lenDot. Both are linear in v, so a row costs no division.
// Rows middleFirst .. middleLast are those where the whole run |cross| <= r·len also satisfies
// 0 <= dot <= len²: there the run is just that interval, and the end discs lie inside it, since
// every point of a disc is within r of the line. Along a long stroke these are nearly all rows.
struct CapsuleSetup {
    double slopeCross, halfCross, slopeDot, lenDot;
    int middleFirst, middleLast;
};

inline CapsuleSetup PrepareCapsule(double ax, double ay, double bx, double by, double r,
                                   int height) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    CapsuleSetup setup;
    setup.slopeCross = dy != 0 ? dx / dy : 0;
    setup.halfCross = dy != 0 ? std::abs(r * std::sqrt(len2) / dy) : 0;
    setup.slopeDot = dx != 0 ? -dy / dx : 0;
    setup.lenDot = dx != 0 ? len2 / dx : 0;
    setup.middleFirst = 1;
    setup.middleLast = 0;
    if (dy != 0) {
        const double margin = r * std::abs(dx) / (std::sqrt(len2) * std::abs(dy));
        const double from = ay + margin * dy, to = by - margin * dy;
        const double top = std::min(from, to) + 1e-9, bottom = std::max(from, to) - 1e-9;
        if (margin < 0.5 && top <= bottom && top < height && bottom > 0) {
            setup.middleFirst = static_cast<int>(std::ceil(std::max(top, 0.0) - 0.5));
            setup.middleLast = static_cast<int>(std::floor(std::min(bottom, double(height)) - 0.5));
        }
    }
    return setup;
}

// The pixels whose centres lie within radius r of the segment A–B, from the stroke's setup.
// Convex, so each row is one run: the union of the two end discs and the band beside the
// segment. Only rows rowLo .. rowHi are visited; every row's run is the one the whole shape
// has there.
template <class Span>
void PreparedCapsuleRows(const CapsuleSetup& setup, double ax, double ay, double bx, double by,
                         double r, int width, int height, int rowLo, int rowHi, Span&& span) {
    int first = 0, last = 0;
    if (!RowRange(std::min(ay, by) - r, std::max(ay, by) + r, height, first, last)) {
        return;
    }
    first = std::max(first, rowLo);
    last = std::min(last, rowHi);
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy, r2 = r * r;
    const bool band = len2 > 0;
    const double slopeCross = setup.slopeCross, halfCross = setup.halfCross;
    const double slopeDot = setup.slopeDot, lenDot = setup.lenDot;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A row near an end: the union of the end discs and what the band has of the row.
    const auto endRow = [&](int y) {
        const double yc = y + 0.5;
        const double va = yc - ay, vb = yc - by;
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
    };
    // The middle rows are visited in a loop of their own, so that the rows along the stroke
    // take no branch on which kind they are.
    const int midFrom = std::max(first, setup.middleFirst);
    const int midTo = std::min(last, setup.middleLast);
    if (midFrom > midTo) {
        for (int y = first; y <= last; ++y) {
            endRow(y);
        }
        return;
    }
    for (int y = first; y < midFrom; ++y) {
        endRow(y);
    }
    MiddleRuns(midFrom, midTo, ax, ay, slopeCross, halfCross, width, span);
    for (int y = midTo + 1; y <= last; ++y) {
        endRow(y);
    }
}

// The same, working the setup out for this call.
template <class Span>
void CapsuleRows(double ax, double ay, double bx, double by, double r, int width, int height,
                 int rowLo, int rowHi, Span&& span) {
    int first = 0, last = 0;
    if (!RowRange(std::min(ay, by) - r, std::max(ay, by) + r, height, first, last) ||
        std::max(first, rowLo) > std::min(last, rowHi)) {
        return;
    }
    PreparedCapsuleRows(PrepareCapsule(ax, ay, bx, by, r, height), ax, ay, bx, by, r, width, height,
                        rowLo, rowHi, std::forward<Span>(span));
}

template <class Span>
void Capsule(double ax, double ay, double bx, double by, double r, int width, int height,
             Span&& span) {
    CapsuleRows(ax, ay, bx, by, r, width, height, 0, height - 1, std::forward<Span>(span));
}

} // namespace raster
