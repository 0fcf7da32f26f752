#include "RasterSurface.h"

#include "RasterShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr Pixel kInvertMask = 0x00FFFFFF;
// Wider pens than this cover any buffer from far outside it; capping keeps the arithmetic small.
constexpr int kMaxPenWidth = 2048;
// Keeps every buffer index within 32 bits.
constexpr int kMaxSide = 16384;
// How long the drawing threads poll for a layer's painting: longer than drawing a large
// design's links takes before it.
constexpr int kWarmMicroseconds = 4000;
// The longest list of records a kept layer keeps to compare the next one with: 24 MB.
constexpr std::size_t kMostKeptWithLayer = std::size_t{1} << 20;

double UnitsToPixels(int pixels, float units) {
    return units > 0 && std::isfinite(units) ? pixels / static_cast<double>(units) : 1.0;
}

// The indices [lo, hi] of the n grid cells (i + 0.5) × unit whose dot, reaching `reach` pixels
// from its centre, can touch a buffer of `pixels`; empty when hi < lo.
void VisibleCells(int n, double unit, int pixels, double reach, int& lo, int& hi) {
    lo = static_cast<int>(std::clamp(std::floor(-reach / unit - 1), 0.0, double(n)));
    hi = static_cast<int>(std::clamp(std::ceil((pixels + reach) / unit), -1.0, n - 1.0));
}

} // namespace

RasterSurface::RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                             Color background)
    : width_(std::clamp(pixelWidth, 1, kMaxSide)), height_(std::clamp(pixelHeight, 1, kMaxSide)),
      scaleWidth_(scaleWidth), unitX_(UnitsToPixels(width_, scaleWidth)),
      unitY_(UnitsToPixels(height_, scaleHeight)),
      background_(static_cast<std::size_t>(width_) * height_, ToPixel(background)),
      persistentImage_(background_), screen_(background_) {}

RasterSurface::RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                             std::vector<Pixel> backgroundPicture)
    : RasterSurface(pixelWidth, pixelHeight, scaleWidth, scaleHeight, kBlack) {
    if (backgroundPicture.size() == background_.size()) {
        background_ = std::move(backgroundPicture);
        persistentImage_ = background_;
        screen_ = background_;
    }
}

void RasterSurface::SetPixelsPerUnit(double x, double y) {
    if (x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)) {
        unitX_ = x;
        unitY_ = y;
        baseOpen_ = false; // the grid drawn so far is at the old scale
    }
}

PixelPoint RasterSurface::ToPixelPoint(float x, float y) const {
    return {RoundToPixel(x * unitX_), RoundToPixel(y * unitY_)};
}

void RasterSurface::SetDrawWidth(int pixels) {
    drawWidth_ = pixels;
}

int RasterSurface::PenWidth() const {
    return PenOf(drawWidth_);
}

int RasterSurface::PenOf(int drawWidth) {
    return std::clamp(drawWidth, 1, kMaxPenWidth);
}

Pixel RasterSurface::ScreenPixel(int x, int y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? screen_[y * width_ + x] : 0;
}

Pixel RasterSurface::PersistentPixel(int x, int y) const {
    Paint();
    PutBase();
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? persistentImage_[y * width_ + x] : 0;
}

void RasterSurface::NextMark() {
    if (mode_ != DrawMode::Invert) {
        return;
    }
    if (marks_.size() != persistentImage_.size()) {
        marks_.assign(persistentImage_.size(), 0);
        generation_ = 0;
    }
    if (++generation_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        generation_ = 1;
    }
}

void RasterSurface::PaintSpan(int y, int x0, int x1, Pixel pixel) {
    Pixel* row = Target().data() + static_cast<std::size_t>(y) * width_;
    if (mode_ != DrawMode::Invert) {
        std::fill(row + x0, row + x1 + 1, pixel);
        return;
    }
    std::uint32_t* marks = marks_.data() + static_cast<std::size_t>(y) * width_;
    for (int x = x0; x <= x1; ++x) {
        if (marks[x] != generation_) {
            marks[x] = generation_;
            row[x] ^= kInvertMask;
        }
    }
}

void RasterSurface::Drawn() {
    if (persistentOn_) {
        unshown_ = true;
        return;
    }
    ++screenVersion_;
    if (onRefresh) {
        onRefresh();
    }
}

void RasterSurface::StrokeSegment(double x0, double y0, double x1, double y1, bool includeLast,
                                  Pixel pixel) {
    std::int64_t ends[4];
    if (!raster::RoundSegment(x0, y0, x1, y1, width_, height_, ends)) {
        return;
    }
    const int pen = PenWidth();
    Pixel* data = Target().data();
    if (pen > 1) {
        const double c = raster::StrokeCentre(pen);
        const double x0c = ends[0] + c, y0c = ends[1] + c, x1c = ends[2] + c, y1c = ends[3] + c;
        if (mode_ != DrawMode::Invert) {
            const std::size_t stride = width_;
            raster::Capsule(x0c, y0c, x1c, y1c, pen / 2.0, width_, height_,
                            [=](int y, int xs, int xe) {
                                Pixel* row = data + y * stride;
                                for (int x = xs; x <= xe; ++x) {
                                    row[x] = pixel;
                                }
                            });
        } else {
            raster::Capsule(x0c, y0c, x1c, y1c, pen / 2.0, width_, height_,
                            [&](int y, int xs, int xe) { PaintSpan(y, xs, xe, pixel); });
        }
        return;
    }
    if (mode_ != DrawMode::Invert) {
        raster::ThinLine(ends[0], ends[1], ends[2], ends[3], includeLast, width_, height_,
                         [=](std::size_t i) { data[i] = pixel; });
    } else {
        std::uint32_t* marks = marks_.data();
        const std::uint32_t generation = generation_;
        raster::ThinLine(ends[0], ends[1], ends[2], ends[3], includeLast, width_, height_,
                         [=](std::size_t i) {
                             if (marks[i] != generation) {
                                 marks[i] = generation;
                                 data[i] ^= kInvertMask;
                             }
                         });
    }
}

void RasterSurface::Dot(double x, double y, Pixel pixel) {
    const double limit = raster::kClipMargin;
    if (!(std::abs(x) < limit && std::abs(y) < limit)) {
        return; // also NaN; a dot this far out cannot reach the buffer
    }
    const double px = std::nearbyint(x), py = std::nearbyint(y);
    const int pen = PenWidth();
    if (pen <= 1) {
        if (px >= 0 && px < width_ && py >= 0 && py < height_) {
            PaintSpan(static_cast<int>(py), static_cast<int>(px), static_cast<int>(px), pixel);
        }
        return;
    }
    const double c = raster::StrokeCentre(pen);
    raster::Capsule(px + c, py + c, px + c, py + c, pen / 2.0, width_, height_,
                    [&](int row, int xs, int xe) { PaintSpan(row, xs, xe, pixel); });
}

void RasterSurface::Point(float x, float y) {
    PaintBeforeDrawing();
    NextMark();
    Dot(x * unitX_, y * unitY_, ToPixel(foreColor_));
    Drawn();
}

void RasterSurface::Line(float x1, float y1, float x2, float y2) {
    Line(x1, y1, x2, y2, foreColor_);
}

void RasterSurface::Line(float x1, float y1, float x2, float y2, Color color) {
    if (Keeping()) {
        KeepSegment(x1 * unitX_, y1 * unitY_, x2 * unitX_, y2 * unitY_, true, ToPixel(color));
    } else {
        PaintBeforeDrawing();
        NextMark();
        StrokeSegment(x1 * unitX_, y1 * unitY_, x2 * unitX_, y2 * unitY_, true, ToPixel(color));
    }
    Drawn();
}

void RasterSurface::RoundShape(float x, float y, float radius, Pixel pixel) {
    const double cx = std::nearbyint(x * unitX_), cy = std::nearbyint(y * unitY_);
    const double r = radius * unitX_;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(r >= 0) || !std::isfinite(r)) {
        return;
    }
    const int pen = PenWidth();
    const auto span = [&](Pixel p) {
        return [this, p](int row, int xs, int xe) { PaintSpan(row, xs, xe, p); };
    };
    // A thin outline is the rim of the disc of radius r + 0.5; the fill is that same disc, so
    // that no pixel is left between fill and rim.
    if (fillStyle_ == FillStyle::Solid) {
        raster::Disc(cx, cy, pen <= 1 ? r + 0.5 : r, width_, height_, span(ToPixel(fillColor_)));
    }
    if (pen <= 1) {
        raster::ThinRing(cx, cy, r + 0.5, width_, height_, span(pixel));
    } else {
        raster::ThickRing(cx, cy, r - pen / 2.0, r + pen / 2.0, width_, height_, span(pixel));
    }
}

void RasterSurface::Circle(float x, float y, float radius) {
    Circle(x, y, radius, foreColor_);
}

void RasterSurface::Circle(float x, float y, float radius, Color color) {
    if (!Keeping() || !KeepRound(x * unitX_, y * unitY_, radius * unitX_, ToPixel(color))) {
        PaintBeforeDrawing();
        NextMark();
        RoundShape(x, y, radius, ToPixel(color));
    }
    Drawn();
}

void RasterSurface::Clear() {
    layerOpen_ = Keeping();
    if (persistentOn_) {
        kept_.clear(); // all of it lies under the background now
        keptPixels_ = 0;
        base_.clear();
        baseOpen_ = Keeping();
        basePending_ = Keeping();
        gridPending_ = false;
    }
    if (!(persistentOn_ && basePending_)) {
        // A copy of the kept background, which the library's memmove does faster than a fill
        // loop.
        std::copy(background_.begin(), background_.end(), Target().begin());
    }
    Drawn();
}

void RasterSurface::BaseRows(int lo, int hi, Pixel* rows) const {
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t first = static_cast<std::size_t>(lo) * w;
    const std::size_t end = (static_cast<std::size_t>(hi) + 1) * w;
    std::copy(background_.begin() + static_cast<std::ptrdiff_t>(first),
              background_.begin() + static_cast<std::ptrdiff_t>(end), rows);
    if (gridPending_) {
        const std::vector<std::uint32_t>& dots = grid_.pixels;
        for (auto i = std::lower_bound(dots.begin(), dots.end(), first);
             i != dots.end() && *i < end; ++i) {
            rows[*i - first] = gridPixel_;
        }
    }
}

void RasterSurface::Refresh() {
    Paint();
    PutBase();
    CopyImage(persistentImage_.data(), screen_.data());
    if (workers_.Warm()) {
        workers_.warm = false;
        workers_.team->Warm(1, 0); // the threads may sleep again
    }
    unshown_ = false;
    ++screenVersion_;
    if (onRefresh) {
        onRefresh();
    }
}

void RasterSurface::CopyImage(const Pixel* from, Pixel* to) const {
    const std::size_t n = persistentImage_.size();
    if (!workers_.Warm() || workers_.team->size() < 2) {
        std::copy(from, from + n, to);
        return;
    }
    const int pieces = workers_.team->size();
    auto count = [pieces](int) { return pieces; };
    auto piece = [&](int, int k) {
        const std::size_t begin = n * static_cast<std::size_t>(k) / pieces;
        const std::size_t end = n * (static_cast<std::size_t>(k) + 1) / pieces;
        std::copy(from + begin, from + end, to + begin);
    };
    workers_.team->Run(pieces, 1, count, piece);
}

std::vector<std::uint32_t>* RasterSurface::LayerKey() {
    nextLayerKey_.clear();
    return &nextLayerKey_;
}

bool RasterSurface::RestoreLayer() {
    if (!layerKept_ || !Keeping() || unitX_ != layerUnitX_ || unitY_ != layerUnitY_ ||
        nextLayerKey_ != layerKey_) {
        // The layer is painted again next; when the last one took the drawing threads, they
        // are woken now and kept polling while the caller draws the picture, since waking them
        // when its painting starts can take as long as the painting. They take the copies and
        // the drawing over the layer too, until the picture is shown.
        if (layerKept_ && layerOnThreads_ && workers_.team) {
            workers_.team->Warm(workers_.team->size(), kWarmMicroseconds);
            workers_.warm = true;
        }
        return false;
    }
    kept_.clear(); // all of it lies under the layer now
    keptPixels_ = 0;
    std::copy(layer_.begin(), layer_.end(), persistentImage_.begin());
    basePending_ = false;
    layerOpen_ = true;
    baseOpen_ = false;
    Drawn();
    return true;
}

void RasterSurface::KeepLayer() {
    // A layer painted from its records over the same background and grid at the same scale is
    // painted again only where the records changed.
    const bool changeOnly = layerKept_ && layerRecordsKept_ && baseOpen_ && base_ == layerBase_ &&
                            unitX_ == layerUnitX_ && unitY_ == layerUnitY_;
    layerKept_ = false;
    if (!layerOpen_) {
        return;
    }
    lastOnThreads_ = false;
    if (!changeOnly || !PaintChange()) {
        PaintKept(nullptr, nullptr);
        layer_.resize(persistentImage_.size());
        CopyImage(persistentImage_.data(), layer_.data());
    }
    layerOnThreads_ = lastOnThreads_;
    // The records go with the layer, and the storage of the layer's old ones to keeping.
    layerRecordsKept_ = baseOpen_ && kept_.size() <= kMostKeptWithLayer;
    if (layerRecordsKept_) {
        std::swap(layerRecords_, kept_);
        layerBase_ = base_;
    } else {
        layerRecords_.clear();
    }
    kept_.clear();
    keptPixels_ = 0;
    baseOpen_ = false;
    std::swap(layerKey_, nextLayerKey_);
    layerUnitX_ = unitX_;
    layerUnitY_ = unitY_;
    layerKept_ = true;
}

void RasterSurface::MoveToEx(int x, int y) {
    current_ = {x, y};
}

void RasterSurface::LineTo(int x, int y) {
    if (Keeping()) {
        KeepSegment(current_.x, current_.y, x, y, false, ToPixel(foreColor_));
    } else {
        PaintBeforeDrawing();
        NextMark();
        StrokeSegment(current_.x, current_.y, x, y, false, ToPixel(foreColor_));
    }
    current_ = {x, y};
    Drawn();
}

void RasterSurface::FillPolygon(const PixelPoint* corners, int count, Pixel pixel) {
    // Even-odd rule at pixel centres; a corner names the centre of its pixel. Each edge holds
    // its upper end and not its lower one, so a shared corner counts once.
    std::int64_t top = corners[0].y, bottom = corners[0].y;
    for (int k = 1; k < count; ++k) {
        top = std::min<std::int64_t>(top, corners[k].y);
        bottom = std::max<std::int64_t>(bottom, corners[k].y);
    }
    const std::int64_t first = std::max<std::int64_t>(top, 0);
    const std::int64_t last = std::min<std::int64_t>(bottom - 1, height_ - 1);
    for (std::int64_t y = first; y <= last; ++y) {
        crossings_.clear();
        for (int k = 0; k < count; ++k) {
            const PixelPoint& a = corners[k];
            const PixelPoint& b = corners[k + 1 < count ? k + 1 : 0];
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                const double ax = a.x, ay = a.y;
                crossings_.push_back(ax + (y - ay) * (b.x - ax) / (b.y - ay));
            }
        }
        std::sort(crossings_.begin(), crossings_.end());
        for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2) {
            const double xs = std::max(std::ceil(crossings_[k]), 0.0);
            const double xe = std::min(std::ceil(crossings_[k + 1]) - 1, width_ - 1.0);
            if (xs <= xe) {
                PaintSpan(static_cast<int>(y), static_cast<int>(xs), static_cast<int>(xe), pixel);
            }
        }
    }
}

void RasterSurface::Polygon(const PixelPoint* corners, int count) {
    if (corners == nullptr || count < 2) {
        return;
    }
    PaintBeforeDrawing();
    NextMark();
    if (fillStyle_ == FillStyle::Solid) {
        FillPolygon(corners, count, ToPixel(fillColor_));
    }
    // The closed outline; with two corners it runs there and back.
    const Pixel pen = ToPixel(foreColor_);
    for (int k = 0; k < count; ++k) {
        const PixelPoint& a = corners[k];
        const PixelPoint& b = corners[k + 1 < count ? k + 1 : 0];
        StrokeSegment(a.x, a.y, b.x, b.y, false, pen);
    }
    Drawn();
}

bool RasterSurface::BuildGridCache(int columns, int rows) {
    const int pen = PenWidth();
    GridCache& cache = grid_;
    if (cache.valid && cache.columns == columns && cache.rows == rows && cache.width == pen &&
        cache.unitX == unitX_ && cache.unitY == unitY_) {
        return true;
    }
    cache = GridCache{columns, rows, pen, unitX_, unitY_, {}, false};
    int iLo = 0, iHi = 0, jLo = 0, jHi = 0;
    VisibleCells(columns, unitX_, width_, pen / 2.0 + 2, iLo, iHi);
    VisibleCells(rows, unitY_, height_, pen / 2.0 + 2, jLo, jHi);
    const double dots = std::max(0.0, iHi - iLo + 1.0) * std::max(0.0, jHi - jLo + 1.0);
    const double pixelsPerDot = static_cast<double>(pen) * pen;
    if (dots * pixelsPerDot > 4.0 * width_ * height_) {
        return false; // too many to keep; drawn dot by dot instead
    }
    cache.pixels.reserve(static_cast<std::size_t>(dots * std::min(pixelsPerDot, 64.0)));
    // The pixels of each dot as Point draws them.
    for (int i = iLo; i <= iHi; ++i) {
        const float x = static_cast<float>(i + 0.5);
        for (int j = jLo; j <= jHi; ++j) {
            const float y = static_cast<float>(j + 0.5);
            const double px = std::nearbyint(x * unitX_), py = std::nearbyint(y * unitY_);
            if (pen <= 1) {
                if (px >= 0 && px < width_ && py >= 0 && py < height_) {
                    cache.pixels.push_back(static_cast<std::uint32_t>(py * width_ + px));
                }
                continue;
            }
            const double c = raster::StrokeCentre(pen);
            raster::Capsule(px + c, py + c, px + c, py + c, pen / 2.0, width_, height_,
                            [&](int row, int xs, int xe) {
                                for (int col = xs; col <= xe; ++col) {
                                    cache.pixels.push_back(
                                        static_cast<std::uint32_t>(row * width_ + col));
                                }
                            });
        }
    }
    // In buffer order the stamping walks memory forwards; the order of writes does not matter,
    // as a copy writes one colour and inverting twice is inverting in any order.
    std::sort(cache.pixels.begin(), cache.pixels.end());
    cache.valid = true;
    return true;
}

void RasterSurface::GridDots(int columns, int rows) {
    if (columns <= 0 || rows <= 0) {
        return;
    }
    // Grid dots drawn first after Clear are part of the base a layer's records are painted on.
    const bool baseGrid = baseOpen_ && persistentOn_ && mode_ == DrawMode::CopyPen && kept_.empty();
    const Pixel pixel = ToPixel(foreColor_);
    const auto keepInBase = [&] {
        baseOpen_ = true;
        base_.insert(base_.end(),
                     {static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows),
                      static_cast<std::uint32_t>(PenWidth()), pixel});
    };
    // Dots that are part of a base still to be put in wait with it.
    if (baseGrid && basePending_ && !gridPending_ && BuildGridCache(columns, rows)) {
        keepInBase();
        gridPending_ = true;
        gridPixel_ = pixel;
        Drawn();
        return;
    }
    PaintBeforeDrawing();
    if (BuildGridCache(columns, rows)) {
        if (baseGrid) {
            keepInBase();
        }
        Pixel* data = Target().data();
        if (mode_ != DrawMode::Invert) {
            for (const std::uint32_t i : grid_.pixels) {
                data[i] = pixel;
            }
        } else {
            // Each dot is its own primitive, and one dot never lists a pixel twice.
            for (const std::uint32_t i : grid_.pixels) {
                data[i] ^= kInvertMask;
            }
        }
    } else {
        const int pen = PenWidth();
        int iLo = 0, iHi = 0, jLo = 0, jHi = 0;
        VisibleCells(columns, unitX_, width_, pen / 2.0 + 2, iLo, iHi);
        VisibleCells(rows, unitY_, height_, pen / 2.0 + 2, jLo, jHi);
        for (int i = iLo; i <= iHi; ++i) {
            for (int j = jLo; j <= jHi; ++j) {
                NextMark();
                Dot(static_cast<float>(i + 0.5) * unitX_, static_cast<float>(j + 0.5) * unitY_,
                    pixel);
            }
        }
    }
    Drawn();
}
