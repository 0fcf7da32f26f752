// The lines and circles a raster surface keeps, and their painting in bands of rows.

#include "RasterSurface.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this many pixels (as the lengths of the kept lines count them) the threads cost more
// than they save: handing the picture from core to core is slow, and a frame's short links
// paint faster on one thread.
constexpr double kParallelPixels = 2e6;
// Threads beyond this add little: the bands are memory-bound.
constexpr int kMaxDrawThreads = 8;
// Bands per thread, so that a band left to a slow thread is a small part of the picture.
constexpr int kBandsPerThread = 1;
// The longest list of kept records that is written in turns with a second one (RasterSurface's
// keptSpare_): 24 MB.
constexpr std::size_t kMostKeptInTurns = std::size_t{1} << 20;
// Masks kept at a time; the views use a handful of ring sizes.
constexpr std::size_t kMaxMasks = 16;
static_assert(kMaxMasks < 255, "a kept round names its masks in a byte each");
// Centres within this of the origin are exact in every sum a mask stamp makes.
constexpr double kMaskCentreLimit = 1 << 24;

int DefaultDrawThreads() {
    const int cores = HardwareThreads(); // the cores this process may run on
    return std::clamp(cores, 1, kMaxDrawThreads);
}

} // namespace

void RasterSurface::SetDrawThreads(int threads) {
    drawThreads_ = std::max(threads, 0);
}

void RasterSurface::KeepSegment(double x0, double y0, double x1, double y1, bool includeLast,
                                Pixel pixel) {
    std::int64_t ends[4];
    if (!raster::RoundSegment(x0, y0, x1, y1, width_, height_, ends)) {
        return;
    }
    // Within kClipMargin of the buffer, so the ends fit 32 bits. Written in place: a record
    // put together beside the vector and copied in costs more than painting a short line.
    const int pen = PenWidth();
    Kept& kept = kept_.emplace_back();
    kept.x0 = static_cast<std::int32_t>(ends[0]);
    kept.y0 = static_cast<std::int32_t>(ends[1]);
    kept.x1 = static_cast<std::int32_t>(ends[2]);
    kept.y1 = static_cast<std::int32_t>(ends[3]);
    kept.pixel = pixel;
    kept.reach = static_cast<std::uint16_t>(pen > 1 ? pen : 0);
    kept.kind = pen > 1 ? Kept::WideLine : Kept::ThinLine;
    kept.includeLast = includeLast;
    const double along = std::max(std::abs(ends[2] - ends[0]), std::abs(ends[3] - ends[1]));
    keptPixels_ += std::min(along, double(width_) + height_) * pen;
}

template <class Shape>
int RasterSurface::MaskOf(int shape, double a, double b, const Shape& outline) {
    const auto matches = [&](const MaskEntry& entry) {
        return entry.shape == shape && entry.a == a && entry.b == b;
    };
    if (lastMask_ >= 0 && matches(masks_[static_cast<std::size_t>(lastMask_)])) {
        return lastMask_;
    }
    for (std::size_t k = 0; k < masks_.size(); ++k) {
        if (matches(masks_[k])) {
            return lastMask_ = static_cast<int>(k);
        }
    }
    masks_.push_back({shape, a, b, raster::MakeRoundMask(outline)});
    return lastMask_ = static_cast<int>(masks_.size() - 1);
}

bool RasterSurface::KeepRound(double x, double y, double r, Pixel pixel) {
    const double cx = raster::RoundHalfEven(x), cy = raster::RoundHalfEven(y);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(r >= 0) || !std::isfinite(r)) {
        return true; // nothing to draw
    }
    const int pen = PenWidth();
    // As RoundShape draws it: a thin outline is the rim of the disc of radius r + 0.5, and the
    // fill is that same disc.
    const double reach = pen <= 1 ? r + 0.5 : r + pen / 2.0;
    if (!(std::abs(cx) < kMaskCentreLimit && std::abs(cy) < kMaskCentreLimit &&
          reach <= raster::kMaxMaskReach)) {
        return false;
    }
    if (masks_.size() + 2 > kMaxMasks) {
        Paint(); // then nothing kept names a mask
        masks_.clear();
        lastMask_ = -1;
    }
    const std::int32_t ring = pen <= 1
                                  ? MaskOf(1, r + 0.5, 0, raster::ThinRingShape{r + 0.5})
                                  : MaskOf(2, r - pen / 2.0, r + pen / 2.0,
                                           raster::ThickRingShape{r - pen / 2.0, r + pen / 2.0});
    std::int32_t fill = -1;
    if (fillStyle_ == FillStyle::Solid) {
        const double disc = pen <= 1 ? r + 0.5 : r;
        fill = MaskOf(0, disc, 0, raster::DiscShape{disc});
    }
    const int extent = static_cast<int>(std::ceil(reach)) + 2;
    Kept& kept = kept_.emplace_back();
    kept.x0 = static_cast<std::int32_t>(cx);
    kept.y0 = static_cast<std::int32_t>(cy);
    kept.x1 = ring | (fill + 1) << 8;
    kept.y1 = static_cast<std::int32_t>(ToPixel(fillColor_));
    kept.pixel = pixel;
    kept.reach = static_cast<std::uint16_t>(extent);
    kept.kind = Kept::Round;
    keptPixels_ += 4.0 * extent * extent;
    return true;
}

void RasterSurface::PaintRows(int rowLo, int rowHi, Pixel* rows) const {
    // Buffer index i of the image is rows[i - first] of the band.
    const std::size_t first = static_cast<std::size_t>(rowLo) * static_cast<std::size_t>(width_);
    const std::size_t stride = static_cast<std::size_t>(width_);
    for (const Kept& k : kept_) {
        if (k.Bottom() < rowLo || k.Top() > rowHi) {
            continue;
        }
        const Pixel pixel = k.pixel;
        const auto fill = [rows, first, stride](Pixel p) {
            return [rows, first, stride, p](int y, int xs, int xe) {
                Pixel* const row = rows + (y * stride - first);
                std::fill(row + xs, row + xe + 1, p);
            };
        };
        switch (k.kind) {
        case Kept::ThinLine:
            raster::ThinLineRows(k.x0, k.y0, k.x1, k.y1, k.includeLast, width_, rowLo, rowHi,
                                 [rows, first, pixel](std::size_t i) { rows[i - first] = pixel; });
            break;
        case Kept::WideLine: {
            const double c = raster::StrokeCentre(k.reach);
            raster::CapsuleRows(k.x0 + c, k.y0 + c, k.x1 + c, k.y1 + c, k.reach / 2.0, width_,
                                height_, rowLo, rowHi, fill(pixel));
            break;
        }
        case Kept::Round:
            if (k.FillMask() >= 0) {
                raster::StampRoundMask(masks_[static_cast<std::size_t>(k.FillMask())].mask, k.x0,
                                       k.y0, width_, height_, rowLo, rowHi,
                                       fill(static_cast<Pixel>(k.y1)));
            }
            raster::StampRoundMask(masks_[static_cast<std::size_t>(k.RingMask())].mask, k.x0, k.y0,
                                   width_, height_, rowLo, rowHi, fill(pixel));
            break;
        }
    }
}

void RasterSurface::Paint() const {
    if (kept_.empty()) {
        return;
    }
    const int threads = drawThreads_ > 0 ? drawThreads_ : DefaultDrawThreads();
    if (threads <= 1 || keptPixels_ < kParallelPixels) {
        PaintRows(0, height_ - 1, persistentImage_.data());
        kept_.clear();
        keptPixels_ = 0;
        return;
    }
    if (!workers_.team || workers_.team->size() != threads) {
        workers_.team = std::make_unique<WorkerPool>(threads);
    }
    // Bands of about equal work: each call counts, spread over its rows, as its pixels and a
    // setup per row it reaches in a band.
    std::vector<double>& work = rowWork_;
    work.assign(static_cast<std::size_t>(height_) + 1, 0.0);
    for (const Kept& k : kept_) {
        const int top = std::clamp(k.Top(), 0, height_),
                  bottom = std::clamp(k.Bottom(), -1, height_ - 1);
        if (top > bottom) {
            continue;
        }
        const double rows = bottom - top + 1;
        const double wide = k.kind == Kept::ThinLine
                                ? std::abs(static_cast<double>(k.x1) - k.x0) / rows
                                : static_cast<double>(k.reach);
        work[static_cast<std::size_t>(top)] += 1 + wide;
        work[static_cast<std::size_t>(bottom) + 1] -= 1 + wide;
    }
    double total = 0;
    for (int y = 0; y < height_; ++y) {
        total += work[static_cast<std::size_t>(y)];
        work[static_cast<std::size_t>(y)] = total; // now the work of row y
    }
    const int bands = std::min(height_, threads * kBandsPerThread);
    std::vector<int>& firstRows = bandRows_;
    firstRows.assign(1, 0);
    double sum = 0, all = 0;
    for (int y = 0; y < height_; ++y) {
        all += work[static_cast<std::size_t>(y)];
    }
    for (int y = 0; y < height_ && static_cast<int>(firstRows.size()) < bands; ++y) {
        sum += work[static_cast<std::size_t>(y)];
        if (sum * bands >= all * static_cast<double>(firstRows.size()) && y + 1 < height_) {
            firstRows.push_back(y + 1);
        }
    }
    firstRows.push_back(height_);
    // One phase whose pieces are the bands: bands share no pixel, so whichever thread paints
    // one leaves the same picture.
    const int bandCount = static_cast<int>(firstRows.size()) - 1;
    auto count = [&](int) { return bandCount; };
    // Each band is painted in a buffer of its own and copied back: bands of one image painted
    // side by side took a third longer on the machine this was measured on than the same bands
    // in images of their own, and the two copies cost a few hundredths of that.
    bandImages_.resize(static_cast<std::size_t>(bandCount));
    auto paintBand = [&](int, int band) {
        const int lo = firstRows[static_cast<std::size_t>(band)];
        const int hi = firstRows[static_cast<std::size_t>(band) + 1] - 1;
        const auto begin = persistentImage_.begin() + static_cast<std::ptrdiff_t>(lo) * width_;
        const auto end = persistentImage_.begin() + static_cast<std::ptrdiff_t>(hi + 1) * width_;
        std::vector<Pixel>& rows = bandImages_[static_cast<std::size_t>(band)];
        rows.assign(begin, end);
        PaintRows(lo, hi, rows.data());
        std::copy(rows.begin(), rows.end(), begin);
    };
    workers_.team->Run(threads, 1, count, paintBand);
    // Storage in turns only for the pictures of an editor's size: a second list as long as
    // millions of records would cost more memory than its writes save.
    if (kept_.size() <= kMostKeptInTurns) {
        std::swap(kept_, keptSpare_);
    }
    kept_.clear();
    keptPixels_ = 0;
}
