// The lines and circles a kept layer keeps as records.

#include "RasterKeptLayer.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

// Batches of lines at least this long are turned into records on the drawing threads, in at
// most this many pieces.
constexpr std::size_t kParallelLineCalls = 8192;
constexpr std::size_t kLineCallPieces = 64;
// Masks kept at a time; the views use a handful of ring sizes.
constexpr std::size_t kMaxMasks = 16;
static_assert(kMaxMasks < 255, "a kept round names its masks in a byte each");
// Centres within this of the origin are exact in every sum a mask stamp makes.
constexpr double kMaskCentreLimit = 1 << 24;

} // namespace

void KeptLayer::KeepSegment(double x0, double y0, double x1, double y1, bool includeLast,
                            Pixel pixel, int pen) {
    std::int64_t ends[4];
    if (!RoundSegment(x0, y0, x1, y1, width_, height_, ends)) {
        return;
    }
    // Written in place: a record put together beside the vector and copied in costs more than
    // painting a short line.
    keptPixels_ += SegmentRecord(ends, includeLast, pixel, pen, kept_.emplace_back());
}

double KeptLayer::SegmentRecord(const std::int64_t ends[4], bool includeLast, Pixel pixel, int pen,
                                KeptRecord& kept) const {
    // Within kClipMargin of the buffer, so the ends fit 32 bits.
    kept.x0 = static_cast<std::int32_t>(ends[0]);
    kept.y0 = static_cast<std::int32_t>(ends[1]);
    kept.x1 = static_cast<std::int32_t>(ends[2]);
    kept.y1 = static_cast<std::int32_t>(ends[3]);
    kept.pixel = pixel;
    kept.reach = static_cast<std::uint16_t>(pen > 1 ? pen : 0);
    kept.kind = pen > 1 ? KeptRecord::WideLine : KeptRecord::ThinLine;
    kept.includeLast = includeLast;
    const double along = std::max(std::abs(ends[2] - ends[0]), std::abs(ends[3] - ends[1]));
    // A whole number, so that sums of it are exact in any order.
    return std::min(along, double(width_) + height_) * pen;
}

void KeptLayer::KeepLines(const LineCall* calls, std::size_t count, double originX, double originY,
                          double unitX, double unitY) {
    const auto px = [&](float x) { return (x - originX) * unitX; };
    const auto py = [&](float y) { return (y - originY) * unitY; };
    const int threads = DrawThreads();
    if (count < kParallelLineCalls || threads <= 1) {
        for (std::size_t n = 0; n < count; ++n) {
            const LineCall& call = calls[n];
            KeepSegment(px(call.x1), py(call.y1), px(call.x2), py(call.y2), true,
                        ToPixel(call.color), PenOf(call.width));
        }
        return;
    }
    WorkerPool& team = Team(threads);
    // Each piece turns its calls into records in place, in the storage its calls would take,
    // and counts those it kept; the pieces' records are then closed up in order. The records
    // are those of the calls one by one.
    const std::size_t first = kept_.size();
    kept_.resize(first + count);
    const int pieces = static_cast<int>(std::min<std::size_t>(count / 1024 + 1, kLineCallPieces));
    std::vector<std::size_t>& keptOf = pieceRecords_;
    std::vector<double>& pixelsOf = piecePixels_;
    keptOf.assign(static_cast<std::size_t>(pieces), 0);
    pixelsOf.assign(static_cast<std::size_t>(pieces), 0.0);
    const auto begin = [&](int k) { return count * static_cast<std::size_t>(k) / pieces; };
    auto countOf = [&](int) { return pieces; };
    auto piece = [&](int, int k) {
        KeptRecord* const out = kept_.data() + first + begin(k);
        std::size_t kept = 0;
        double pixels = 0;
        for (std::size_t n = begin(k); n < begin(k + 1); ++n) {
            const LineCall& call = calls[n];
            std::int64_t ends[4];
            if (RoundSegment(px(call.x1), py(call.y1), px(call.x2), py(call.y2), width_, height_,
                             ends)) {
                const int pen = PenOf(call.width);
                pixels += SegmentRecord(ends, true, ToPixel(call.color), pen, out[kept++]);
            }
        }
        keptOf[static_cast<std::size_t>(k)] = kept;
        pixelsOf[static_cast<std::size_t>(k)] = pixels;
    };
    team.Run(threads, 1, countOf, piece);
    std::size_t end = first;
    for (int k = 0; k < pieces; ++k) {
        const std::size_t from = first + begin(k), kept = keptOf[static_cast<std::size_t>(k)];
        if (from != end) {
            std::copy(kept_.begin() + from, kept_.begin() + from + kept, kept_.begin() + end);
        }
        end += kept;
        keptPixels_ += pixelsOf[static_cast<std::size_t>(k)];
    }
    kept_.resize(end);
}

template <class Shape> int KeptLayer::MaskOf(int shape, double a, double b, const Shape& outline) {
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
    masks_.push_back({shape, a, b, MakeRoundMask(outline)});
    return lastMask_ = static_cast<int>(masks_.size() - 1);
}

bool KeptLayer::KeepRound(double x, double y, double r, Pixel pixel, int pen, bool filled,
                          Pixel fill, const std::vector<std::uint32_t>& grid) {
    const double cx = RoundHalfEven(x), cy = RoundHalfEven(y);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(r >= 0) || !std::isfinite(r)) {
        return true; // nothing to draw
    }
    // As a surface draws it at once: a thin outline is the rim of the disc of radius r + 0.5, and
    // the fill is that same disc.
    const double reach = pen <= 1 ? r + 0.5 : r + pen / 2.0;
    if (!(std::abs(cx) < kMaskCentreLimit && std::abs(cy) < kMaskCentreLimit &&
          reach <= kMaxMaskReach)) {
        return false;
    }
    if (masks_.size() + 2 > kMaxMasks) {
        Paint(grid); // then nothing kept names a mask
        masks_.clear();
        lastMask_ = -1;
        layer_.recordsKept = false; // the layer's records name the old masks
        layer_.records.clear();
    }
    const std::int32_t ring = pen <= 1 ? MaskOf(1, r + 0.5, 0, ThinRingShape{r + 0.5})
                                       : MaskOf(2, r - pen / 2.0, r + pen / 2.0,
                                                ThickRingShape{r - pen / 2.0, r + pen / 2.0});
    std::int32_t fillMask = -1;
    if (filled) {
        const double disc = pen <= 1 ? r + 0.5 : r;
        fillMask = MaskOf(0, disc, 0, DiscShape{disc});
    }
    const int extent = static_cast<int>(std::ceil(reach)) + 2;
    KeptRecord& kept = kept_.emplace_back();
    kept.x0 = static_cast<std::int32_t>(cx);
    kept.y0 = static_cast<std::int32_t>(cy);
    kept.x1 = ring | (fillMask + 1) << 8;
    kept.y1 = static_cast<std::int32_t>(fill);
    kept.pixel = pixel;
    kept.reach = static_cast<std::uint16_t>(extent);
    kept.kind = KeptRecord::Round;
    kept.includeLast = false;
    keptPixels_ += 4.0 * extent * extent;
    return true;
}

} // namespace raster
