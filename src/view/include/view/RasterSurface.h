#pragma once

// A drawing surface in software: two 32-bit images of the view's size, the persistent one that
// drawing goes to and the screen one the user sees, in the layout of a 32-bit RGB image
// (0xFFRRGGBB per pixel, row-major, stride = width), so that a window can show the screen
// pixels without copying them, a runner can write them as PNG and tests can read them.
//
// The surface keeps the pen state and draws at once what is not kept; the persistent image,
// with the drawing kept for it and the kept layer, is a part of its own (raster::KeptLayer),
// and the shapes' pixels come from the scan conversion in RasterShapes.h.

#include "CopyingPtr.h"
#include "RasterPixel.h"
#include "Surface.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace raster {
class KeptLayer;
}

class RasterSurface : public Surface {
  public:
    // A surface of pixelWidth × pixelHeight pixels (each clamped to 1 … 16384) whose user scale
    // spans scaleWidth × scaleHeight units, cleared to a colour or to a picture of pixelWidth ×
    // pixelHeight pixels (a picture of another size is ignored and the surface is cleared to
    // black).
    RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                  Color background);
    RasterSurface(int pixelWidth, int pixelHeight, float scaleWidth, float scaleHeight,
                  std::vector<Pixel> backgroundPicture);
    // A copy draws on threads of its own.
    RasterSurface(const RasterSurface& other);
    RasterSurface& operator=(const RasterSurface& other);
    RasterSurface(RasterSurface&& other) noexcept;
    RasterSurface& operator=(RasterSurface&& other) noexcept;
    ~RasterSurface() override;

    // Pixels per user unit; by default pixel size / scale size. The scene view sets its
    // constants so that user-scale drawing and ScenePixel agree.
    void SetPixelsPerUnit(double x, double y);
    double PixelsPerUnitX() const { return unitX_; }
    double PixelsPerUnitY() const { return unitY_; }
    // The user position at the pixel (0, 0); (0, 0) by default. User positions below are
    // measured from it: (x, y) stands for (x - originX, y - originY).
    void SetOrigin(double x, double y);
    double OriginX() const { return originX_; }
    double OriginY() const { return originY_; }
    void SetUserView(double originX, double originY, double unitX, double unitY) override;
    // A user position as a pixel, rounded to nearest with halves to even.
    PixelPoint ToPixelPoint(float x, float y) const;

    // The colour of solid fills (circles with FillStyle::Solid, polygons); black by default.
    void SetFillColor(Color color) { fillColor_ = color; }
    DrawMode Mode() const { return mode_; }
    FillStyle Fill() const { return fillStyle_; }
    bool PersistentDrawing() const { return persistentOn_; }

    // Clear restores the background of the image being drawn into: the persistent one, or the
    // screen while persistent drawing is off.
    //
    // A user position (x, y) is the pixel (x × PixelsPerUnitX, y × PixelsPerUnitY) rounded to
    // nearest, halves to even. Pen widths of 1 or less draw one-pixel lines (Bresenham's, both
    // ends included) and single-pixel points; a wider pen w covers the pixels whose centres lie
    // within w / 2 of the segment (round ends and joins), a point being a disc of diameter w.
    // A circle's radius is r × PixelsPerUnitX in pixels, round in pixels; its outline at width
    // 1 is a one-pixel ring, at width w the band of width w centred on the radius, and with
    // FillStyle::Solid it is filled in the fill colour first. DrawMode::Invert inverts the RGB
    // of each pixel a call covers once, whatever the colour. Everything is clipped; positions
    // that are not finite are ignored, and no call costs more than the buffer's size.
    //
    // Lines and circles drawn into the persistent image in DrawMode::CopyPen are kept in order
    // and painted together when the image is next looked at or drawn into otherwise (Refresh,
    // PersistentPixels, any other drawing), many at a time in bands of rows side by side. The
    // pixels are those of drawing each call at once: every band paints every call in order,
    // restricted to its rows. Clear forgets what it would paint over.
    void Clear() override;
    void SetDrawWidth(int pixels) override;
    int DrawWidth() const override { return drawWidth_; }
    void SetSolidLineStyle() override {}
    void SetDrawMode(DrawMode mode) override;
    void SetFillStyle(FillStyle style) override { fillStyle_ = style; }
    void SetForeColor(Color color) override { foreColor_ = color; }
    Color ForeColor() const override { return foreColor_; }

    void Point(float x, float y) override;
    void Line(float x1, float y1, float x2, float y2) override;
    void Line(float x1, float y1, float x2, float y2, Color color) override;
    // A long batch that is kept is turned into records on the drawing threads.
    void Lines(const LineCall* calls, std::size_t count) override;
    void Circle(float x, float y, float radius) override;
    void Circle(float x, float y, float radius, Color color) override;
    void GridDots(int columns, int rows) override;
    float ScaleWidth() const override { return scaleWidth_; }

    void SetPersistentDrawing(bool on) override;
    void Refresh() override;
    // True when the persistent image changed since the last Refresh: the window shows such
    // drawing when the event that drew it ends, by calling Refresh.
    bool HasUnshownDrawing() const { return unshown_; }

    // Device pixels, with the same pen. LineTo leaves out its last pixel at pen width 1, so that
    // joined lines meet without overlap; wider pens draw the whole stroke with round ends.
    // Polygon fills by the even-odd rule in the fill colour when the fill style is solid, then
    // outlines the closed polygon; two corners draw the line between them, fewer nothing.
    void MoveToEx(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polygon(const PixelPoint* corners, int count) override;

    // The copy is kept of a run drawn into the persistent image in DrawMode::CopyPen from Clear
    // on, and put back only in that state and at the pixels per unit and origin it was drawn at.
    std::vector<std::uint32_t>* LayerKey() override;
    bool RestoreLayer() override;
    void KeepLayer() override;

    int PixelWidth() const { return width_; }
    int PixelHeight() const { return height_; }
    // The threads that paint kept drawing: 0, the default, chooses by the machine's cores; 1
    // paints on the calling thread only. Never changes a pixel.
    void SetDrawThreads(int threads);
    // Drawing never reallocates the images: the pointers stay valid until the surface is
    // destroyed or assigned to. Looking at the persistent image paints what is kept first, so a
    // surface is looked at from one thread at a time.
    const Pixel* ScreenPixels() const { return screen_.data(); }
    const Pixel* PersistentPixels() const;
    const Pixel* Pixels() const { return ScreenPixels(); }
    // A pixel of either image; 0 outside the buffer.
    Pixel ScreenPixel(int x, int y) const;
    Pixel PersistentPixel(int x, int y) const;
    // Counts the changes of the screen image.
    std::uint64_t ScreenVersion() const { return screenVersion_; }

    // Called whenever the screen image changes: by Refresh, and by drawing while persistent
    // drawing is off. The window repaints from ScreenPixels.
    std::function<void()> onRefresh;

  private:
    // The pixels of the grid dots as Point draws them, for the grid, pen and scale they were
    // found for.
    struct GridCache {
        int columns = -1, rows = -1, width = 0;
        double unitX = 0, unitY = 0, originX = 0, originY = 0;
        std::vector<std::uint32_t> pixels; // buffer indices, ascending
        bool valid = false;
    };

    // The image being drawn into: the persistent one, or the screen while persistent drawing
    // is off.
    Pixel* Target();
    int PenWidth() const;
    bool Keeping() const { return persistentOn_ && mode_ == DrawMode::CopyPen; }
    // Before drawing at once: what is kept goes first when the drawing goes to the same image.
    void PaintBeforeDrawing();
    // Starts a new primitive for invert mode, in which each pixel a primitive covers is
    // inverted once however often its parts overlap.
    void NextMark();
    void PaintSpan(int y, int x0, int x1, Pixel pixel);
    // Ends a drawing call: marks the persistent image unshown, or tells that the screen changed.
    void Drawn();
    void StrokeSegment(double x0, double y0, double x1, double y1, bool includeLast, Pixel pixel);
    void Dot(double x, double y, Pixel pixel);
    void RoundShape(float x, float y, float radius, Pixel pixel);
    bool BuildGridCache(int columns, int rows);
    // A user position as a pixel position, not rounded.
    double PixelX(float x) const { return (x - originX_) * unitX_; }
    double PixelY(float y) const { return (y - originY_) * unitY_; }

    int width_, height_;
    float scaleWidth_;
    double unitX_, unitY_;
    double originX_ = 0, originY_ = 0;
    // The origin the kept layer was drawn at: it is put back only at that origin.
    double layerOriginX_ = 0, layerOriginY_ = 0;
    std::vector<Pixel> screen_;

    int drawWidth_ = 1;
    DrawMode mode_ = DrawMode::CopyPen;
    FillStyle fillStyle_ = FillStyle::Transparent;
    Color foreColor_ = kBlack;
    Color fillColor_ = kBlack;
    bool persistentOn_ = true;
    bool unshown_ = false;
    std::uint64_t screenVersion_ = 0;
    PixelPoint current_;

    // Invert mode marks the pixels of the current primitive so that overlapping parts of it
    // are inverted once: a pixel is marked when its entry equals generation_.
    std::vector<std::uint32_t> marks_;
    std::uint32_t generation_ = 0;
    std::vector<double> crossings_; // polygon scan line, reused
    GridCache grid_;

    // The persistent image, painted on first look: const looks reach it through the pointer.
    CopyingPtr<raster::KeptLayer> kept_;
};

// The scene view PIC: 893 × 649 pixels, 130 × 100 units at exactly kScenePixelsPerUnitX and
// kScenePixelsPerUnitY pixels per unit, light grey, filled in red.
inline constexpr int kSceneViewPixelWidth = 893;
inline constexpr int kSceneViewPixelHeight = 649;
inline constexpr Color kSceneViewBackground = Rgb(224, 224, 224);
inline constexpr Color kSceneViewFillColor = Rgb(255, 0, 0);
RasterSurface MakeSceneViewSurface();

// The muscle panel Grafik: 85 × 381 pixels, 1 × 15 units, over its background picture.
inline constexpr int kMusclePanelPixelWidth = 85;
inline constexpr int kMusclePanelPixelHeight = 381;
inline constexpr int kMusclePanelUnitHeight = 15;
RasterSurface MakeMusclePanelSurface();
// The panel's picture: a pale vertical gradient from warm white to a faint blue, light enough
// for black, blue, red and grey lines to read on it.
std::vector<Pixel> MusclePanelBackground(int width, int height);
