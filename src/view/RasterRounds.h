#pragma once

// Round shapes centred on a pixel (discs, thin and thick rings), and their masks, which stamp
// the same pixels at many centres.

#include "RasterStrokes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace raster {

// The half width, in whole pixels, of the pixels of row offset dy within radius r of a
// pixel centre: the largest n with n² + dy² <= r², or -1 when the row is out of reach.
inline double DiscHalfWidth(double r, double dy) {
    const double s = r * r - dy * dy;
    return s >= 0 ? std::floor(std::sqrt(s)) : -1;
}

// A row of a round shape centred on a pixel: the columns whose offset |dx| from the centre lies
// in [inner, outer]; none when outer < 0 or inner > outer.
struct RingRow {
    double inner, outer;
};

// The round shapes, each as the reach of its rows (the rows whose centres lie within Reach() of
// the centre's) and its row at each whole row offset dy, so that drawing one shape and stamping
// its mask compute the same numbers.

// The pixels whose centres lie within r of the centre.
struct DiscShape {
    double r;
    double Reach() const { return r; }
    RingRow Row(double dy) const { return {0, DiscHalfWidth(r, dy)}; }
};
// A thin round outline: the pixels of the disc of radius r that have a 4-neighbour outside
// it, which makes an 8-connected ring one pixel thick.
struct ThinRingShape {
    double r;
    double Reach() const { return r; }
    RingRow Row(double dy) const {
        const double outer = DiscHalfWidth(r, dy);
        const double neighbours = std::min(DiscHalfWidth(r, dy - 1), DiscHalfWidth(r, dy + 1));
        return {std::min(outer, neighbours + 1), outer};
    }
};
// The pixels whose centres lie between rInner and rOuter of the centre.
struct ThickRingShape {
    double rInner, rOuter;
    double Reach() const { return rOuter; }
    RingRow Row(double dy) const {
        // Columns strictly inside rInner are left out: the smallest kept |dx| is
        // ceil(sqrt(rInner² - dy²)).
        const double s = rInner > 0 ? rInner * rInner - dy * dy : -1;
        const double inner = s > 0 ? std::ceil(std::sqrt(s)) : 0;
        return {inner, DiscHalfWidth(rOuter, dy)};
    }
};

// Emits |dx| in [inner, outer] around column cx of row y: one run or two.
template <class Span>
void EmitRing(int y, double cx, double inner, double outer, int width, Span& span) {
    if (outer < 0 || inner > outer) {
        return;
    }
    if (inner <= 0) {
        EmitRun(y, cx - outer + 0.5, cx + outer + 0.5, width, span);
        return;
    }
    EmitRun(y, cx - outer + 0.5, cx - inner + 0.5, width, span);
    EmitRun(y, cx + inner + 0.5, cx + outer + 0.5, width, span);
}

// The visible rows of a round shape centred on pixel (cx, cy).
template <class Shape>
bool RoundRowRange(const Shape& shape, double cy, int height, int& first, int& last) {
    const double reach = shape.Reach();
    return reach >= 0 && RowRange(cy + 0.5 - reach, cy + 0.5 + reach, height, first, last);
}

// A round shape centred on pixel (cx, cy).
template <class Shape, class Span>
void Round(const Shape& shape, double cx, double cy, int width, int height, Span&& span) {
    int first = 0, last = 0;
    if (!RoundRowRange(shape, cy, height, first, last)) {
        return;
    }
    for (int y = first; y <= last; ++y) {
        const RingRow row = shape.Row(y - cy);
        EmitRing(y, cx, row.inner, row.outer, width, span);
    }
}

template <class Span>
void Disc(double cx, double cy, double r, int width, int height, Span&& span) {
    Round(DiscShape{r}, cx, cy, width, height, span);
}

template <class Span>
void ThinRing(double cx, double cy, double r, int width, int height, Span&& span) {
    Round(ThinRingShape{r}, cx, cy, width, height, span);
}

template <class Span>
void ThickRing(double cx, double cy, double rInner, double rOuter, int width, int height,
               Span&& span) {
    Round(ThickRingShape{rInner, rOuter}, cx, cy, width, height, span);
}

// A round shape as runs of columns relative to its centre, row by row, for stamping the same
// shape at many centres. Stamping gives exactly the pixels Round gives at that centre: the
// rows and the runs are the same numbers, computed once.
struct RoundMask {
    // The runs of row offset dy: [a0, b0] and, for a ring row, [a1, b1].
    struct Row {
        std::int32_t a0, b0, a1, b1;
        std::int32_t runs; // 0, 1 or 2
    };
    double reach = 0;
    int firstDy = 0; // the row offset of rows[0]
    std::vector<Row> rows;

    int LastDy() const { return firstDy + static_cast<int>(rows.size()) - 1; }
};

// Masks are kept for shapes whose rows reach at most this far; wider ones are drawn directly.
inline constexpr double kMaxMaskReach = 1024;

// The mask of a shape whose reach is at most kMaxMaskReach. Rows farther than reach + 2 from the
// centre hold no pixel of any round shape, so the mask ends there.
template <class Shape> RoundMask MakeRoundMask(const Shape& shape) {
    RoundMask mask;
    mask.reach = shape.Reach();
    const int extent = static_cast<int>(std::ceil(mask.reach)) + 2;
    mask.firstDy = -extent;
    for (int dy = -extent; dy <= extent; ++dy) {
        const RingRow row = shape.Row(dy);
        const auto inner = static_cast<std::int32_t>(row.inner);
        const auto outer = static_cast<std::int32_t>(row.outer);
        RoundMask::Row out{0, -1, 0, -1, 0};
        if (row.outer < 0 || row.inner > row.outer) {
            out.runs = 0;
        } else if (row.inner <= 0) {
            out = {-outer, outer, 0, -1, 1};
        } else {
            out = {-outer, -inner, inner, outer, 2};
        }
        mask.rows.push_back(out);
    }
    return mask;
}

// Stamps `mask` centred on pixel (cx, cy), |cx| and |cy| below 2^24, over rows rowLo .. rowHi.
template <class Span>
void StampRoundMask(const RoundMask& mask, std::int32_t cx, std::int32_t cy, int width, int height,
                    int rowLo, int rowHi, Span&& span) {
    int first = 0, last = 0;
    const double y = cy;
    if (!(mask.reach >= 0) ||
        !RowRange(y + 0.5 - mask.reach, y + 0.5 + mask.reach, height, first, last)) {
        return;
    }
    first = std::max({first, rowLo, cy + mask.firstDy});
    last = std::min({last, rowHi, cy + mask.LastDy()});
    const int right = width - 1;
    for (int row = first; row <= last; ++row) {
        const RoundMask::Row& runs = mask.rows[static_cast<std::size_t>(row - cy - mask.firstDy)];
        if (runs.runs == 0) {
            continue;
        }
        const int xs0 = std::max(cx + runs.a0, 0), xe0 = std::min(cx + runs.b0, right);
        if (xs0 <= xe0) {
            span(row, xs0, xe0);
        }
        if (runs.runs == 2) {
            const int xs1 = std::max(cx + runs.a1, 0), xe1 = std::min(cx + runs.b1, right);
            if (xs1 <= xe1) {
                span(row, xs1, xe1);
            }
        }
    }
}

} // namespace raster
