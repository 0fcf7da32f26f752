#pragma once

// A drawing surface in software: two 32-bit images of the view's size, the persistent one that
// drawing goes to and the screen one the user sees, in the layout of a 32-bit RGB image
// (0xFFRRGGBB per pixel, row-major, stride = width), so that a window can show the screen
// pixels without copying them, a runner can write them as PNG and tests can read them.

#include "base/WorkerPool.h"
#include "view/RasterShapes.h"
#include "view/Surface.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A pixel, 0xFFRRGGBB.
using Pixel = std::uint32_t;

inline constexpr Pixel ToPixel(Color color) {
    return 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
inline constexpr Color ToColor(Pixel pixel) {
    return ToPixel(pixel) & 0xFFFFFFu;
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

    // Pixels per user unit; by default pixel size / scale size. The scene view sets its
    // constants so that user-scale drawing and ScenePixel agree.
    void SetPixelsPerUnit(double x, double y);
    double PixelsPerUnitX() const { return unitX_; }
    double PixelsPerUnitY() const { return unitY_; }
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
    void SetDrawMode(DrawMode mode) override {
        mode_ = mode;
        layerOpen_ = layerOpen_ && Keeping();
    }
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

    void SetPersistentDrawing(bool on) override {
        persistentOn_ = on;
        layerOpen_ = layerOpen_ && Keeping();
    }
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
    // on, and put back only in that state and at the pixels per unit it was drawn at.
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
    const Pixel* PersistentPixels() const {
        Paint();
        PutBase();
        return persistentImage_.data();
    }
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
    // A line or circle kept for painting: the pixels of its ends or its centre, how far beyond
    // their rows it may reach, and how to paint it. 24 bytes, since every band reads them all.
    struct Kept {
        enum Kind : std::uint8_t { ThinLine, WideLine, Round };
        std::int32_t x0, y0; // the first end, or the centre
        std::int32_t x1, y1; // the last end, or the masks (RoundMasks) and the fill's pixel
        Pixel pixel;
        std::uint16_t reach; // a wide line's pen, a round's extent; 0 for a thin line
        Kind kind;
        bool includeLast;

        // Left unset, so that storage for a batch of records costs no writes before its own.
        Kept() {}

        std::int32_t Top() const { return (kind == Round ? y0 : std::min(y0, y1)) - reach; }
        std::int32_t Bottom() const { return (kind == Round ? y0 : std::max(y0, y1)) + reach; }
        // A round's ring mask in the low byte of x1, and its fill's plus one (0: no fill) above.
        int RingMask() const { return x1 & 0xFF; }
        int FillMask() const { return (x1 >> 8) - 1; }
        // Equal records paint the same pixels, as long as the masks they name are the same.
        bool operator==(const Kept&) const = default;
    };
    // The tiles of 8 × 8 pixels that a change of the kept layer's drawing reaches, and their
    // counts summed from the top left, so that whether a box meets one takes four reads.
    struct Damage {
        static constexpr int kShift = 3;
        int width = 0, height = 0, tilesX = 0, tilesY = 0;
        std::vector<std::uint8_t> tiles;
        std::vector<std::int32_t> sums; // (tilesY + 1) rows of tilesX + 1
        // For each tile row, the columns from its first marked tile's first to its last
        // marked tile's last (an empty range when none is).
        std::vector<double> rowLeft, rowRight;
        int dirty = 0; // the marked tiles, counted as they are marked

        void Reset(int pixelWidth, int pixelHeight);
        // Marks the tiles that pixels xLo .. xHi of rows yLo .. yHi reach (clipped).
        void Mark(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi);
        void Sum();
        // True when no marked tile holds a pixel of the box (clipped to the buffer).
        bool Clean(std::int64_t xLo, std::int64_t xHi, std::int64_t yLo, std::int64_t yHi) const {
            xLo = std::max<std::int64_t>(xLo, 0);
            yLo = std::max<std::int64_t>(yLo, 0);
            xHi = std::min<std::int64_t>(xHi, width - 1);
            yHi = std::min<std::int64_t>(yHi, height - 1);
            if (xLo > xHi || yLo > yHi) {
                return true;
            }
            const std::size_t stride = static_cast<std::size_t>(tilesX) + 1;
            const std::size_t x0 = static_cast<std::size_t>(xLo >> kShift);
            const std::size_t x1 = static_cast<std::size_t>(xHi >> kShift) + 1;
            const std::size_t y0 = static_cast<std::size_t>(yLo >> kShift) * stride;
            const std::size_t y1 = (static_cast<std::size_t>(yHi >> kShift) + 1) * stride;
            return sums[y1 + x1] - sums[y0 + x1] - sums[y1 + x0] + sums[y0 + x0] == 0;
        }
        // The rows of the marked tiles, from the first to the last; lo > hi when none is.
        void Rows(int& lo, int& hi) const;
        // Beyond a few marked tiles in a hundred, long lines cross most of them: planning a
        // painting of them alone would cost a good part of painting everything.
        static constexpr double kMostDirty = 0.06;
        bool TooDirty() const { return dirty > kMostDirty * tilesX * static_cast<double>(tilesY); }
        bool TileDirty(int tx, int ty) const {
            return tiles[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesX) +
                         static_cast<std::size_t>(tx)] != 0;
        }
    };
    struct MaskEntry {
        int shape; // 0 disc, 1 thin ring, 2 thick ring
        double a, b;
        raster::RoundMask mask;
    };
    // Each copy of a surface starts its own threads when it needs them.
    struct Workers {
        std::unique_ptr<WorkerPool> team;
        // Whether the team was woken for the picture being drawn: it polls until the picture's
        // Refresh, and takes copies of the whole image and smaller paintings than otherwise.
        bool warm = false;
        bool Warm() const { return warm && team; }
        Workers() = default;
        Workers(const Workers&) {}
        Workers& operator=(const Workers&) { return *this; }
        Workers(Workers&&) = default;
        Workers& operator=(Workers&&) = default;
    };

    struct GridCache {
        int columns = -1, rows = -1, width = 0;
        double unitX = 0, unitY = 0;
        std::vector<std::uint32_t> pixels; // buffer indices, ascending
        bool valid = false;
    };

    std::vector<Pixel>& Target() { return persistentOn_ ? persistentImage_ : screen_; }
    int PenWidth() const;
    // The threads a painting may take, and the team of that many, started when it is not yet.
    int DrawThreads() const;
    WorkerPool& Team(int threads) const;
    // Copies the image's size of pixels, on the drawing threads while they are warm.
    void CopyImage(const Pixel* from, Pixel* to) const;
    static int PenOf(int drawWidth); // the pen a draw width strokes with
    // Starts a new primitive for invert mode, in which each pixel a primitive covers is
    // inverted once however often its parts overlap.
    void NextMark();
    void PaintSpan(int y, int x0, int x1, Pixel pixel);
    // Ends a drawing call: marks the persistent image unshown, or tells that the screen changed.
    void Drawn();
    void StrokeSegment(double x0, double y0, double x1, double y1, bool includeLast, Pixel pixel);
    void Dot(double x, double y, Pixel pixel);
    void RoundShape(float x, float y, float radius, Pixel pixel);
    void FillPolygon(const PixelPoint* corners, int count, Pixel pixel);
    bool BuildGridCache(int columns, int rows);

    // Keeping and painting (RasterKept.cpp).
    bool Keeping() const { return persistentOn_ && mode_ == DrawMode::CopyPen; }
    // Before drawing at once: what is kept goes first when the drawing goes to the same image.
    void PaintBeforeDrawing() const {
        if (persistentOn_) {
            Paint();
            PutBase();
            baseOpen_ = false;
        }
    }
    // Clear in DrawMode::CopyPen leaves the persistent image to be the background, and the grid
    // dots drawn first after it, until the image is looked at or drawn into: a painting that
    // covers every row puts them in each band of rows, and one of a kept layer's change only
    // in the rows it paints.
    void PutBase() const {
        if (basePending_) {
            BaseRows(0, height_ - 1, persistentImage_.data());
            basePending_ = false;
        }
    }
    // The base's rows lo .. hi into `rows`.
    void BaseRows(int lo, int hi, Pixel* rows) const;
    void KeepSegment(double x0, double y0, double x1, double y1, bool includeLast, Pixel pixel);
    // Sets `kept` to the line between the rounded ends of a segment that RoundSegment kept, for
    // pen width `pen`, and returns its pixels as keptPixels_ counts them.
    double SegmentRecord(const std::int64_t ends[4], bool includeLast, Pixel pixel, int pen,
                         Kept& kept) const;
    // False when the shape is too wide or too far out for a mask; it is then drawn at once.
    bool KeepRound(double cx, double cy, double r, Pixel pixel);
    template <class Shape> int MaskOf(int shape, double a, double b, const Shape& outline);
    void Paint() const;
    // Paints kept_ over the persistent image and keeps the list. With a damage, only its tiles
    // are painted and the others are copied from `layer`, which gets the painted tiles, unless
    // that would cost about as much as painting everything; true when only the tiles were.
    bool PaintKept(const Damage* damage, Pixel* layer) const;
    bool PaintKeptRows(const Damage* damage, Pixel* layer) const;
    // The work planned for records begin .. end - 1, as pixels and a setup each; `list` gets
    // the planned ones in order.
    double PlannedWork(std::size_t begin, std::size_t end, std::vector<std::uint32_t>& list) const;
    // Splits rows lo .. hi into up to `bands` bands of about equal work, into bandRows_.
    void BalanceBands(int lo, int hi, int bands) const;
    // Adds the work of records begin .. end - 1 to `work` and `entering`, height_ + 1 each,
    // as the changes from each row to the next.
    void CountRowWork(std::size_t begin, std::size_t end, double* work, double* entering) const;
    // BalanceBands' cut, of the work every record added to rowWork_ and rowEntering_.
    void CutBands(int lo, int hi, int bands) const;
    // The rows of a record that a damage's painting has to step, rowHi + 1 .. rowLo - 1 when
    // none: those of a line from the first tile row where it may meet a damaged tile to the
    // last, those of a wide line or round whose box meets one.
    struct Plan {
        int from, to;
    };
    void PlanRecords(std::size_t begin, std::size_t end, int rowLo, int rowHi,
                     const Damage& damage) const;
    void PaintBand(int lo, int hi, const Damage* damage, Pixel* layer, std::vector<Pixel>* rows,
                   std::vector<std::uint32_t>* reaching = nullptr) const;
    // Paints what is kept on rows rowLo .. rowHi into `rows`, those rows of the image; with a
    // damage, the pixels outside its tiles may be left unpainted or painted partly. Without
    // one, `reaching`, when given, is where the records that reach the rows are listed, and
    // the thin lines start from lineSetups_, which PrepareLines has filled.
    void PaintRows(int rowLo, int rowHi, Pixel* rows, const Damage* damage = nullptr,
                   std::vector<std::uint32_t>* reaching = nullptr) const;
    // Makes records begin .. end - 1 ready to be painted in many bands: their rows, and the
    // setups of the thin lines among them.
    void PrepareLines(std::size_t begin, std::size_t end) const;

    // Changes of the kept layer (RasterDamage.cpp). Paints kept_ as the change from the
    // layer's records to them: only the tiles the records that differ reach are painted.
    // False, with nothing painted, when so much changed that painting everything is as quick.
    bool PaintChange();
    void MarkRecord(const Kept& k, Damage& damage) const;

    int width_, height_;
    float scaleWidth_;
    double unitX_, unitY_;
    std::vector<Pixel> background_; // the background colour or picture, what Clear restores
    mutable std::vector<Pixel> persistentImage_;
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

    // The persistent image is painted on first look (const ones included).
    // kept_ is what is kept now; keptSpare_ the storage of the ones painted before, taken in
    // turns, so that the records being written are not the ones the painting threads read last.
    mutable std::vector<Kept> kept_, keptSpare_;
    mutable double keptPixels_ = 0; // about the pixels kept_ paints
    mutable Workers workers_;
    mutable std::vector<double> rowWork_; // the balance of the bands, reused
    mutable std::vector<double> rowEntering_;
    mutable std::vector<std::vector<double>> pieceRowWork_; // each piece's work and entering
    mutable std::vector<int> bandRows_;
    mutable std::vector<std::vector<Pixel>> bandImages_; // each band's rows while it is painted
    mutable std::vector<std::vector<std::uint32_t>> bandRecords_; // and the records reaching it
    // One per kept record while bands on threads paint everything: a thin line's setup, and
    // every record's rows, which each band reads in full and more quickly so than the records.
    mutable std::vector<raster::ThinLineSetup> lineSetups_;
    struct RowSpan {
        std::int32_t top, bottom;
    };
    mutable std::vector<RowSpan> recordRows_;
    int drawThreads_ = 0;
    std::vector<MaskEntry> masks_;
    int lastMask_ = -1;

    // The kept layer: its pixels and key, and the key the caller is writing.
    std::vector<Pixel> layer_;
    std::vector<std::uint32_t> layerKey_, nextLayerKey_;
    double layerUnitX_ = 0, layerUnitY_ = 0;
    bool layerKept_ = false;
    // Everything since Clear went to the persistent image in DrawMode::CopyPen.
    bool layerOpen_ = false;
    // The persistent image is the background with base_'s grid dots, drawn in DrawMode::CopyPen
    // from Clear on, and kept_ is everything drawn over it since.
    mutable bool baseOpen_ = false;
    // The persistent image is still to be the background, and the grid dots in gridPixel_ when
    // gridPending_ (grid_ holds their pixels), as PutBase puts them in.
    mutable bool basePending_ = false;
    bool gridPending_ = false;
    Pixel gridPixel_ = 0;
    // Whether the last painting, and the kept layer's, took the drawing threads.
    mutable bool lastOnThreads_ = false;
    bool layerOnThreads_ = false;
    std::vector<std::uint32_t> base_, layerBase_;
    // The records the layer was painted from over its base, when they are kept.
    std::vector<Kept> layerRecords_;
    bool layerRecordsKept_ = false;
    Damage damage_;
    std::vector<std::size_t> differing_;      // reused by PaintChange
    mutable std::vector<Plan> plans_;         // one per kept record while a damage is painted
    mutable std::vector<double> plannedWork_; // of each piece of the planning
    std::vector<std::size_t> pieceRecords_;   // records kept by each piece of a batch of lines
    std::vector<double> piecePixels_;         // and their pixels
    // The records each piece of the planning planned, in order.
    mutable std::vector<std::vector<std::uint32_t>> plannedLists_;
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
