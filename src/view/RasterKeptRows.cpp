// The rows of a kept layer's records: what a band paints of them, and which rows of each a
// damage's painting steps.

#include "RasterFillRun.h"
#include "RasterKeptLayer.h"

#include <algorithm>
#include <cmath>

namespace raster {

void KeptLayer::PrepareLines(std::size_t begin, std::size_t end) {
    for (std::size_t n = begin; n < end; ++n) {
        const KeptRecord& k = kept_[n];
        bands_.recordRows[n] = {k.Top(), k.Bottom()};
        if (k.kind == KeptRecord::ThinLine) {
            PrepareThinLine(k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, bands_.setups[n].thin);
        } else if (k.kind == KeptRecord::WideLine) {
            const double c = StrokeCentre(k.reach);
            bands_.setups[n].wide =
                PrepareCapsule(k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c, k.reach / 2.0, height_);
        }
    }
}

void KeptLayer::PaintRows(int rowLo, int rowHi, Pixel* rows, const TileDamage* damage,
                          std::vector<std::uint32_t>* reaching) const {
    // Buffer index i of the image is rows[i - first] of the band.
    const std::size_t first = static_cast<std::size_t>(rowLo) * static_cast<std::size_t>(width_);
    const std::size_t stride = static_cast<std::size_t>(width_);
    const auto fill = [rows, first, stride](Pixel p) { return RowFill{rows, first, stride, p}; };
    const auto paint = [&](const KeptRecord& k, int from, int to) __attribute__((always_inline)) {
        const Pixel pixel = k.pixel;
        switch (k.kind) {
        case KeptRecord::ThinLine:
            ThinLineRows(k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, from, to,
                         [rows, first, pixel](std::size_t i) { rows[i - first] = pixel; });
            break;
        case KeptRecord::WideLine: {
            const double c = StrokeCentre(k.reach);
            CapsuleRows(k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c, k.reach / 2.0, width_, height_,
                        from, to, fill(pixel));
            break;
        }
        case KeptRecord::Round:
            if (k.FillMask() >= 0) {
                StampRoundMask(masks_[static_cast<std::size_t>(k.FillMask())].mask, k.x0, k.y0,
                               width_, height_, from, to, fill(static_cast<Pixel>(k.y1)));
            }
            StampRoundMask(masks_[static_cast<std::size_t>(k.RingMask())].mask, k.x0, k.y0, width_,
                           height_, from, to, fill(pixel));
            break;
        }
    };
    if (damage == nullptr && reaching == nullptr) {
        for (const KeptRecord& k : kept_) {
            if (k.Bottom() >= rowLo && k.Top() <= rowHi) {
                paint(k, rowLo, rowHi);
            }
        }
        return;
    }
    if (damage == nullptr) {
        // The records that reach the rows are listed first, without a branch on each: in a
        // band of a large picture, whether one does is as good as random.
        std::vector<std::uint32_t>& list = *reaching;
        // Only grown: the rings painted over the links' layer are a shorter list, and filling
        // the storage again for the links would cost as much as listing them.
        list.resize(std::max(list.size(), kept_.size()));
        std::size_t count = 0;
        const RowSpan* const spans = bands_.recordRows.data();
        for (std::size_t n = 0; n < kept_.size(); ++n) {
            list[count] = static_cast<std::uint32_t>(n);
            count += static_cast<std::size_t>((spans[n].bottom >= rowLo) & (spans[n].top <= rowHi));
        }
        for (std::size_t c = 0; c < count; ++c) {
            const std::uint32_t n = list[c];
            const KeptRecord& k = kept_[n];
            if (k.kind == KeptRecord::WideLine) {
                const double c = StrokeCentre(k.reach);
                PreparedCapsuleRows(bands_.setups[n].wide, k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c,
                                    k.reach / 2.0, width_, height_, rowLo, rowHi, fill(k.pixel));
                continue;
            }
            if (k.kind != KeptRecord::ThinLine) {
                paint(k, rowLo, rowHi);
                continue;
            }
            ThinLineSteps steps;
            if (StartPreparedThinLine(bands_.setups[n].thin, width_, rowLo, rowHi, steps)) {
                const Pixel pixel = k.pixel;
                PlotThinLineSteps<true>(
                    steps, [rows, first, pixel](std::size_t i) { rows[i - first] = pixel; });
            }
        }
        return;
    }
    // Only the records planned, in their order, on the rows planned for them; of a line only
    // the stretches that reach a damaged tile.
    const auto clean = [damage](std::int64_t xLo, std::int64_t xHi, std::int64_t yLo,
                                std::int64_t yHi) { return damage->Clean(xLo, xHi, yLo, yHi); };
    for (const std::vector<std::uint32_t>& list : bands_.plannedLists) {
        for (const std::uint32_t n : list) {
            const Plan plan = bands_.plans[n];
            const int from = std::max(plan.from, rowLo), to = std::min(plan.to, rowHi);
            if (from > to) {
                continue;
            }
            const KeptRecord& k = kept_[n];
            if (k.kind == KeptRecord::ThinLine) {
                const Pixel pixel = k.pixel;
                ThinLineRowsSkipping(
                    k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, from, to, clean,
                    [rows, first, pixel](std::size_t i) { rows[i - first] = pixel; });
            } else {
                paint(k, rowLo, rowHi);
            }
        }
    }
}

void KeptLayer::PlanRecords(std::size_t begin, std::size_t end, int rowLo, int rowHi,
                            const TileDamage& damage) {
    for (std::size_t n = begin; n < end; ++n) {
        const KeptRecord& k = kept_[n];
        Plan& plan = bands_.plans[n];
        plan = {rowHi + 1, rowLo - 1};
        if (k.Bottom() < rowLo || k.Top() > rowHi) {
            continue;
        }
        if (k.kind != KeptRecord::ThinLine) {
            const std::int64_t left = k.kind == KeptRecord::Round ? k.x0 : std::min(k.x0, k.x1);
            const std::int64_t right = k.kind == KeptRecord::Round ? k.x0 : std::max(k.x0, k.x1);
            const int top = std::max(k.Top(), rowLo), bottom = std::min(k.Bottom(), rowHi);
            if (!damage.Clean(left - k.reach, right + k.reach, top, bottom)) {
                plan = {top, bottom};
            }
            continue;
        }
        // A pixel of the line in row y lies within half a row of the line, so its pixels in
        // rows r0 .. r1 lie between where the line crosses half a row above r0 and half a row
        // below r1 (and a pixel more, for the rounding).
        const int top = std::max(std::min(k.y0, k.y1), rowLo);
        const int bottom = std::min(std::max(k.y0, k.y1), rowHi);
        const double left = std::min(k.x0, k.x1), right = std::max(k.x0, k.x1);
        const bool level = k.y1 == k.y0;
        const double slope = level ? 0.0 : static_cast<double>(k.x1 - k.x0) / (k.y1 - k.y0);
        const auto columns = [&](int r0, int r1, std::int64_t& xLo, std::int64_t& xHi) {
            double lo = left, hi = right;
            if (!level) {
                const double xa = k.x0 + (r0 - 0.5 - k.y0) * slope;
                const double xb = k.x0 + (r1 + 0.5 - k.y0) * slope;
                lo = std::max(lo, std::min(xa, xb));
                hi = std::min(hi, std::max(xa, xb));
            }
            xLo = static_cast<std::int64_t>(lo) - 2;
            xHi = static_cast<std::int64_t>(hi) + 2;
        };
        std::int64_t xLo = 0, xHi = 0;
        columns(top, bottom, xLo, xHi);
        if (damage.Clean(xLo, xHi, top, bottom)) {
            continue;
        }
        // The rows from the first tile row where the line meets a damaged tile to the last.
        // A tile row is looked at closely only when the line's columns there reach its damaged
        // columns' extent.
        constexpr int shift = TileDamage::kShift;
        constexpr int tile = 1 << shift;
        const double step = tile * slope;
        const double reach = std::abs(step) / 2 + std::abs(slope) + 3;
        // The line's column at the middle of each tile row, from the first on; a level line
        // spans its columns in its one row.
        double middle = k.x0 + ((top >> shift) * tile + tile / 2.0 - 0.5 - k.y0) * slope;
        for (int ty = top >> shift; ty <= bottom >> shift; ++ty, middle += step) {
            const double lo = level ? left : std::max(middle - reach, left);
            const double hi = level ? right : std::min(middle + reach, right);
            if (hi < damage.RowLeft(ty) || lo > damage.RowRight(ty)) {
                continue;
            }
            const int r0 = std::max(ty << shift, top);
            const int r1 = std::min((ty << shift) + tile - 1, bottom);
            columns(r0, r1, xLo, xHi);
            if (!damage.Clean(xLo, xHi, r0, r1)) {
                plan.from = std::min(plan.from, r0);
                plan.to = r1;
            }
        }
    }
}

} // namespace raster
