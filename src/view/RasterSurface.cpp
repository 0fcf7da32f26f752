/*
 * Turns drawing calls in user units or device pixels into pixels of the persistent image or of the
 * screen. While persistent drawing is on in DrawMode::CopyPen, lines and circles are handed to
 * kept_ to be painted later. Drawing done at once first calls PaintBeforeDrawing, so that what is
 * kept lands beneath it, then NextMark for invert mode, and then writes through Target. A call
 * that has drawn ends in Drawn, which marks the persistent image unshown or reports the screen
 * change. Refresh has the kept drawing painted and brings the result to the screen.
 */
#include "RasterSurface.h"

#include "RasterKeptLayer.h"
#include "RasterShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using raster::KeptLayer;

// XOR with this flips red, green and blue and leaves the top byte at 0xFF: 0xFFE0E0E0 becomes
// 0xFF1F1F1F, and a second XOR brings it back.
constexpr Pixel kInvertMask = 0x00FFFFFF;
// Keeps every buffer index within 32 bits.
constexpr int kMaxSide = 16384;

// Zero and negative sizes become 1, so neither image is ever empty.
int Side(int pixels) {
    return std::clamp(pixels, 1, kMaxSide);
}

// Zero, negative, NaN and infinite units all give 1.0, so the result can be divided by, as
// VisibleCells does.
double UnitsToPixels(int pixels, float units) {
    return units > 0 && std::isfinite(units) ? pixels / static_cast<double>(units) : 1.0;
}

// The indices [lo, hi] of the n grid cells at (i + 0.5 - origin) × unit whose dot, reaching
// `reach` pixels from its centre, can touch a buffer of `pixels`; empty when hi < lo.
void VisibleCells(int n, double unit, double origin, int pixels, double reach, int& lo, int& hi) {
    // The range is a little generous, since surplus dots are clipped when drawn: with unit 10,
    // origin 0, reach 2 and 100 pixels, lo is -2 clamped to 0 and hi is 11, though the dot at 105
    // is already outside. The clamps come before the casts because converting a double beyond
    // int's range is undefined. They also give the empty range: a grid wholly to one side ends as
    // lo = n or hi = -1.
    lo = static_cast<int>(std::clamp(std::floor(-reach / unit - 1 + origin), 0.0, double(n)));
    hi = static_cast<int>(std::clamp(std::ceil((pixels + reach) / unit + origin), -1.0, n - 1.0));
}

} // namespace

// Builds a one-colour picture of the clamped size, so that it passes the size check of the
// constructor it delegates to.
RasterSurface::RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                             Color background)
    : RasterSurface(pixelWidth, pixelHeight, scaleWidth, scaleHeight,
                    std::vector<Pixel>(static_cast<std::size_t>(Side(pixelWidth)) *
                                           static_cast<std::size_t>(Side(pixelHeight)),
                                       ToPixel(background))) {}

// The units are computed from width_ and height_ as already clamped, which relies on these members
// being declared before unitX_ and unitY_.
RasterSurface::RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                             std::vector<Pixel> backgroundPicture)
    : width_(Side(pixelWidth)), height_(Side(pixelHeight)), scaleWidth_(scaleWidth),
      unitX_(UnitsToPixels(width_, scaleWidth)), unitY_(UnitsToPixels(height_, scaleHeight)) {
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Clear copies screen_.size() pixels from the background, so its size must match the images
    // exactly.
    if (backgroundPicture.size() != size) {
        backgroundPicture.assign(size, ToPixel(kBlack));
    }
    // Copied before the picture is moved into the kept layer below; the other way round the screen
    // would be left without its pixels.
    screen_ = backgroundPicture;
    kept_ = CopyingPtr<KeptLayer>(
        std::make_unique<KeptLayer>(width_, height_, std::move(backgroundPicture)));
}

// A copy takes onRefresh along, so drawing on the copy's screen calls the same callback until it
// is replaced.
RasterSurface::RasterSurface(const RasterSurface&) = default;
RasterSurface& RasterSurface::operator=(const RasterSurface&) = default;
RasterSurface::RasterSurface(RasterSurface&&) noexcept = default;
RasterSurface& RasterSurface::operator=(RasterSurface&&) noexcept = default;
RasterSurface::~RasterSurface() = default;

// Takes both values or neither: if one is zero, negative or not finite, the old scale stays for
// both axes.
void RasterSurface::SetPixelsPerUnit(double x, double y) {
    if (x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)) {
        unitX_ = x;
        unitY_ = y;
        kept_->CloseBase(); // the grid drawn so far is at the old scale
    }
}

void RasterSurface::SetOrigin(double x, double y) {
    if (std::isfinite(x) && std::isfinite(y) && (x != originX_ || y != originY_)) {
        originX_ = x;
        originY_ = y;
        kept_->CloseBase(); // the grid drawn so far is at the old origin
    }
}

void RasterSurface::SetUserView(double originX, double originY, double unitX, double unitY) {
    // SetPixelsPerUnit closes the base even when the values are unchanged, so they are compared
    // here first; SetOrigin compares for itself. Setting the same view again therefore leaves the
    // base open.
    if (unitX != unitX_ || unitY != unitY_) {
        SetPixelsPerUnit(unitX, unitY);
    }
    SetOrigin(originX, originY);
}

PixelPoint RasterSurface::ToPixelPoint(float x, float y) const {
    return {RoundToPixel(PixelX(x)), RoundToPixel(PixelY(y))};
}

// Stored as given; PenWidth turns it into the pen when something is drawn, so DrawWidth returns
// what was set.
void RasterSurface::SetDrawWidth(int pixels) {
    drawWidth_ = pixels;
}

int RasterSurface::PenWidth() const {
    return raster::PenOf(drawWidth_);
}

// Leaving CopyPen closes the layer, and coming back does not reopen it: that takes the OpenLayer
// in Clear.
void RasterSurface::SetDrawMode(DrawMode mode) {
    mode_ = mode;
    if (!Keeping()) {
        kept_->CloseLayer();
    }
}

void RasterSurface::SetPersistentDrawing(bool on) {
    persistentOn_ = on;
    if (!Keeping()) {
        kept_->CloseLayer();
    }
}

// Paints nothing that is kept, so a drawing call runs PaintBeforeDrawing before it writes through
// this pointer.
Pixel* RasterSurface::Target() {
    return persistentOn_ ? kept_->Image() : screen_.data();
}

// The grid dots' pixel indices are held here in grid_ and not by the kept layer, so they are
// passed along whenever it may have to paint.
void RasterSurface::PaintBeforeDrawing() {
    if (persistentOn_) {
        kept_->PaintBeforeDrawing(grid_.pixels);
    }
}

// The index fits an int, as sides of at most 16384 give at most 2^28 pixels.
Pixel RasterSurface::ScreenPixel(int x, int y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? screen_[y * width_ + x] : 0;
}

const Pixel* RasterSurface::PersistentPixels() const {
    return kept_->Painted(grid_.pixels);
}

Pixel RasterSurface::PersistentPixel(int x, int y) const {
    const Pixel* image = PersistentPixels();
    return x >= 0 && x < width_ && y >= 0 && y < height_ ? image[y * width_ + x] : 0;
}

// Raising generation_ makes all earlier marks stale at once, so marks_ need not be cleared for
// every primitive. Must run before each primitive that PaintSpan or StrokeSegment draws in invert
// mode, as it also allocates marks_.
void RasterSurface::NextMark() {
    if (mode_ != DrawMode::Invert) {
        return;
    }
    if (marks_.size() != screen_.size()) {
        marks_.assign(screen_.size(), 0);
        generation_ = 0;
    }
    // After 2^32 primitives the counter wraps to 0, and old marks could then match new
    // generations. The marks are zeroed and counting restarts at 1, because 0 stands for a pixel
    // never marked.
    if (++generation_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        generation_ = 1;
    }
}

// Both ends are included and nothing is clipped here: the caller must pass a row and columns
// inside the buffer.
void RasterSurface::PaintSpan(int y, int x0, int x1, Pixel pixel) {
    Pixel* row = Target() + static_cast<std::size_t>(y) * width_;
    if (mode_ != DrawMode::Invert) {
        std::fill(row + x0, row + x1 + 1, pixel);
        return;
    }
    std::uint32_t* marks = marks_.data() + static_cast<std::size_t>(y) * width_;
    for (int x = x0; x <= x1; ++x) {
        // A pixel met again within the same primitive, as where a circle's fill and rim overlap,
        // would otherwise be inverted back.
        if (marks[x] != generation_) {
            marks[x] = generation_;
            row[x] ^= kInvertMask;
        }
    }
}

// Drawing into the persistent image does not call onRefresh; that waits for Refresh. For the
// screen, the version is raised first, so the callback already sees the new number.
void RasterSurface::Drawn() {
    if (persistentOn_) {
        kept_->PaintWhenFull(grid_.pixels);
        unshown_ = true;
        return;
    }
    ++screenVersion_;
    if (onRefresh) {
        onRefresh();
    }
}

// Rounds the ends to whole pixels, then strokes a capsule for a wide pen or a thin line otherwise.
// includeLast matters to the thin line only, as a wide stroke keeps its round ends.
void RasterSurface::StrokeSegment(double x0, double y0, double x1, double y1, bool includeLast,
                                  Pixel pixel) {
    std::int64_t ends[4];
    if (!raster::RoundSegment(x0, y0, x1, y1, width_, height_, ends)) {
        return;
    }
    const int pen = PenWidth();
    Pixel* data = Target();
    if (pen > 1) {
        const double c = raster::StrokeCentre(pen);
        const double x0c = ends[0] + c, y0c = ends[1] + c, x1c = ends[2] + c, y1c = ends[3] + c;
        // The mode is tested once per stroke, so the copying loop runs without marks or a test per
        // span.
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
        // The same marking as in PaintSpan, by buffer index, so it too needs NextMark to have run
        // for this primitive.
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
        // Compared as doubles before the casts, so that only positions inside the buffer become
        // ints.
        if (px >= 0 && px < width_ && py >= 0 && py < height_) {
            PaintSpan(static_cast<int>(py), static_cast<int>(px), static_cast<int>(px), pixel);
        }
        return;
    }
    const double c = raster::StrokeCentre(pen);
    // A capsule whose two ends coincide is a disc with the pen's width as its diameter.
    raster::Capsule(px + c, py + c, px + c, py + c, pen / 2.0, width_, height_,
                    [&](int row, int xs, int xe) { PaintSpan(row, xs, xe, pixel); });
}

void RasterSurface::Point(float x, float y) {
    PaintBeforeDrawing();
    NextMark();
    Dot(PixelX(x), PixelY(y), ToPixel(foreColor_));
    Drawn();
}

void RasterSurface::Line(float x1, float y1, float x2, float y2) {
    Line(x1, y1, x2, y2, foreColor_);
}

void RasterSurface::Line(float x1, float y1, float x2, float y2, Color color) {
    // A kept line stores its pixel positions, colour and pen now, so later changes of scale,
    // colour or width do not alter it.
    if (Keeping()) {
        kept_->KeepSegment(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2), true, ToPixel(color),
                           PenWidth());
    } else {
        PaintBeforeDrawing();
        NextMark();
        StrokeSegment(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2), true, ToPixel(color));
    }
    Drawn();
}

// The centre is rounded to a whole pixel but the radius is not. The radius uses unitX_ alone, so
// the shape stays round when the two scales differ.
void RasterSurface::RoundShape(float x, float y, float radius, Pixel pixel) {
    const double cx = std::nearbyint(PixelX(x)), cy = std::nearbyint(PixelY(y));
    const double r = radius * unitX_;
    // Written as !(r >= 0) to reject NaN along with negative radii; a radius of 0 is still drawn.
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
        // With r = 10, pen 1 fills to 10.5, where the ring lies; pen 4 fills to 10, and the band
        // from 8 to 12 then covers the edge.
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
    // KeepRound may decline a shape, which is then drawn at once; PaintBeforeDrawing puts the
    // earlier records down first, so the order of drawing holds.
    if (!Keeping() ||
        !kept_->KeepRound(PixelX(x), PixelY(y), radius * unitX_, ToPixel(color), PenWidth(),
                          fillStyle_ == FillStyle::Solid, ToPixel(fillColor_), grid_.pixels)) {
        PaintBeforeDrawing();
        NextMark();
        RoundShape(x, y, radius, ToPixel(color));
    }
    Drawn();
}

void RasterSurface::Clear() {
    kept_->OpenLayer(Keeping());
    if (persistentOn_) {
        kept_->Clear(Keeping()); // all that is kept lies under the background now
    }
    // While the base is pending, the kept layer puts the background in later and copying it here
    // would be wasted. The test must follow kept_->Clear, which may set that state.
    if (!(persistentOn_ && kept_->BasePending())) {
        // A copy of the kept background, which the library's memmove does faster than a fill
        // loop.
        const Pixel* background = kept_->Background();
        std::copy(background, background + screen_.size(), Target());
    }
    Drawn();
}

// Painted runs first so that nothing kept is missing from what ShowImage brings to the screen.
// unshown_ is reset before the callback, which may ask HasUnshownDrawing.
void RasterSurface::Refresh() {
    kept_->Painted(grid_.pixels);
    kept_->ShowImage(screen_.data());
    unshown_ = false;
    ++screenVersion_;
    if (onRefresh) {
        onRefresh();
    }
}

std::vector<std::uint32_t>* RasterSurface::LayerKey() {
    return kept_->LayerKey();
}

// The origin is compared here, while the scale is left to the kept layer to compare. On false
// nothing has been drawn and Drawn is not called.
bool RasterSurface::RestoreLayer() {
    if (originX_ != layerOriginX_ || originY_ != layerOriginY_ ||
        !kept_->RestoreLayer(Keeping(), unitX_, unitY_)) {
        return false;
    }
    Drawn();
    return true;
}

void RasterSurface::KeepLayer() {
    if (originX_ != layerOriginX_ || originY_ != layerOriginY_) {
        // The kept layer's grid lies elsewhere: nothing of it is to be painted on again.
        kept_->CloseBase();
        // Remembered so that RestoreLayer refuses the layer once the origin has moved.
        layerOriginX_ = originX_;
        layerOriginY_ = originY_;
    }
    kept_->KeepLayer(unitX_, unitY_, grid_.pixels);
}

void RasterSurface::SetDrawThreads(int threads) {
    kept_->SetDrawThreads(threads);
}

void RasterSurface::Lines(const LineCall* calls, std::size_t count) {
    if (!Keeping() || count == 0) {
        Surface::Lines(calls, count);
        return;
    }
    kept_->KeepLines(calls, count, originX_, originY_, unitX_, unitY_);
    // Leaves the width of the last call in force, as drawing the calls one after another would;
    // count is at least 1 here.
    drawWidth_ = calls[count - 1].width;
    Drawn();
}

void RasterSurface::MoveToEx(int x, int y) {
    current_ = {x, y};
}

void RasterSurface::LineTo(int x, int y) {
    if (Keeping()) {
        kept_->KeepSegment(current_.x, current_.y, x, y, false, ToPixel(foreColor_), PenWidth());
    } else {
        PaintBeforeDrawing();
        NextMark();
        StrokeSegment(current_.x, current_.y, x, y, false, ToPixel(foreColor_));
    }
    // The position moves on even when the segment was clipped away, so the next line starts from
    // the right place.
    current_ = {x, y};
    Drawn();
}

// Drawn at once, never kept. Fill and outline share a single NextMark, so in invert mode a pixel
// under both is inverted once.
void RasterSurface::Polygon(const PixelPoint* corners, int count) {
    if (corners == nullptr || count < 2) {
        return;
    }
    PaintBeforeDrawing();
    NextMark();
    if (fillStyle_ == FillStyle::Solid) {
        const Pixel fill = ToPixel(fillColor_);
        raster::FillPolygon(corners, count, width_, height_, crossings_,
                            [&](int y, int xs, int xe) { PaintSpan(y, xs, xe, fill); });
    }
    // The closed outline; with two corners it runs there and back.
    const Pixel pen = ToPixel(foreColor_);
    for (int k = 0; k < count; ++k) {
        const PixelPoint& a = corners[k];
        // Wraps back to the first corner: three corners give the edges 0-1, 1-2 and 2-0. Each thin
        // edge omits its last pixel, which the next edge draws as its first.
        const PixelPoint& b = corners[k + 1 < count ? k + 1 : 0];
        StrokeSegment(a.x, a.y, b.x, b.y, false, pen);
    }
    Drawn();
}

// Fills grid_ with the buffer indices of all visible dots, and returns at once when the grid, pen,
// scale and origin are those it was built for. False means the dots were too many to list, leaving
// the cache empty and invalid.
bool RasterSurface::BuildGridCache(int columns, int rows) {
    const int pen = PenWidth();
    GridCache& cache = grid_;
    if (cache.valid && cache.columns == columns && cache.rows == rows && cache.width == pen &&
        cache.unitX == unitX_ && cache.unitY == unitY_ && cache.originX == originX_ &&
        cache.originY == originY_) {
        return true;
    }
    cache = GridCache{columns, rows, pen, unitX_, unitY_, originX_, originY_, {}, false};
    int iLo = 0, iHi = 0, jLo = 0, jHi = 0;
    VisibleCells(columns, unitX_, originX_, width_, pen / 2.0 + 2, iLo, iHi);
    VisibleCells(rows, unitY_, originY_, height_, pen / 2.0 + 2, jLo, jHi);
    // Counted in doubles, as the product of two large grid dimensions could overflow an int.
    const double dots = std::max(0.0, iHi - iLo + 1.0) * std::max(0.0, jHi - jLo + 1.0);
    const double pixelsPerDot = static_cast<double>(pen) * pen;
    // On 893 × 649 pixels the limit is 2,318,228: 130 × 100 dots of pen 1 need 13,000 and are
    // kept, while pen 20 would need 5,200,000 and is not.
    if (dots * pixelsPerDot > 4.0 * width_ * height_) {
        return false; // too many to keep; drawn dot by dot instead
    }
    // Only an estimate, capped at 64 pixels a dot; the vector still grows for wider pens.
    cache.pixels.reserve(static_cast<std::size_t>(dots * std::min(pixelsPerDot, 64.0)));
    // The pixels of each dot as Point draws them.
    for (int i = iLo; i <= iHi; ++i) {
        // Narrowed to float as Point's arguments are, so that a position near a half rounds to the
        // same pixel.
        const float x = static_cast<float>(i + 0.5);
        for (int j = jLo; j <= jHi; ++j) {
            const float y = static_cast<float>(j + 0.5);
            const double px = std::nearbyint(PixelX(x)), py = std::nearbyint(PixelY(y));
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
    // Set last, so a cache counts as valid only once its pixels are complete and sorted.
    cache.valid = true;
    return true;
}

// Takes one of three ways: dots that can wait are only noted in the base, a listed grid is stamped
// through its indices, and one too large to list is drawn dot by dot. An empty grid returns before
// Drawn and changes nothing.
void RasterSurface::GridDots(int columns, int rows) {
    if (columns <= 0 || rows <= 0) {
        return;
    }
    // Grid dots drawn first after Clear are part of the base a layer's records are painted on.
    const bool baseGrid = Keeping() && kept_->BaseTakesGrid();
    const Pixel pixel = ToPixel(foreColor_);
    // Dots that are part of a base still to be put in wait with it.
    if (baseGrid && kept_->GridCanWait() && BuildGridCache(columns, rows)) {
        // The last argument says whether the dots are still to be painted: true here, false below,
        // where they are stamped right away.
        kept_->AddGridToBase(columns, rows, PenWidth(), pixel, true);
        Drawn();
        return;
    }
    PaintBeforeDrawing();
    if (BuildGridCache(columns, rows)) {
        if (baseGrid) {
            kept_->AddGridToBase(columns, rows, PenWidth(), pixel, false);
        }
        Pixel* data = Target();
        if (mode_ != DrawMode::Invert) {
            for (const std::uint32_t i : grid_.pixels) {
                data[i] = pixel;
            }
        } else {
            // Each dot is its own primitive, and one dot never lists a pixel twice.
            for (const std::uint32_t i : grid_.pixels) {
                // A pixel shared by two overlapping dots is listed twice and so ends up as it was,
                // the same as drawing the dots one by one.
                data[i] ^= kInvertMask;
            }
        }
    } else {
        const int pen = PenWidth();
        int iLo = 0, iHi = 0, jLo = 0, jHi = 0;
        VisibleCells(columns, unitX_, originX_, width_, pen / 2.0 + 2, iLo, iHi);
        VisibleCells(rows, unitY_, originY_, height_, pen / 2.0 + 2, jLo, jHi);
        for (int i = iLo; i <= iHi; ++i) {
            for (int j = jLo; j <= jHi; ++j) {
                // A new mark for every dot, not one for the grid, so that overlapping dots invert
                // each other's pixels as they do when stamped.
                NextMark();
                Dot(PixelX(static_cast<float>(i + 0.5)), PixelY(static_cast<float>(j + 0.5)),
                    pixel);
            }
        }
    }
    Drawn();
}
