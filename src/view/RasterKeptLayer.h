#pragma once

// The persistent image of a raster surface and the drawing kept for it. Lines and circles drawn
// into it in DrawMode::CopyPen are kept as records in order and painted together when the image
// is looked at or drawn into otherwise, many at a time in bands of rows on a team of threads.
// After Clear the image is left to be the background, with the grid dots drawn first after it,
// until it is needed. And a run of such drawing from Clear on may be kept as a layer: a copy of
// its pixels, put back when the caller draws the same run again, and painted again only in the
// tiles its records' change reaches when the run changed.
//
// However it is painted, the image holds what drawing each call at once gives: every band
// paints every record in order, restricted to its rows, and a tile that no changed record
// reaches holds the same records in the same order as the layer's.
//
// A batch of lines (Surface::Lines) becomes records on the drawing threads. The bands of a full
// painting are cut by the pixels and the line starts they hold. Before a full painting the
// threads make every thin line ready for its bands once (its stepping order and the steps within
// the columns, PrepareThinLine) and copy each record's rows into a compact list, so that a band
// finds the lines that reach it and starts each of them quickly; a long line is stepped in two
// halves side by side. When a layer's run changed, the new records are compared with the
// layer's (RasterLayerChange.cpp): only the 8 x 8 tiles the differing records reach are painted
// again (RasterDamage.h), each line stepped only where it may meet such a tile, and the rest is
// the layer's; when most lines would cross those tiles, everything is painted.

#include "RasterDamage.h"
#include "RasterPixel.h"
#include "RasterShapes.h"
#include "Surface.h"
#include "base/WorkerPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace raster {

// A line or circle kept for painting: the pixels of its ends or its centre, how far beyond
// their rows it may reach, and how to paint it. 24 bytes, since every band reads them all.
struct KeptRecord {
    enum Kind : std::uint8_t { ThinLine, WideLine, Round };
    std::int32_t x0, y0; // the first end, or the centre
    std::int32_t x1, y1; // the last end, or the masks (RingMask, FillMask) and the fill's pixel
    Pixel pixel;
    std::uint16_t reach; // a wide line's pen, a round's extent; 0 for a thin line
    Kind kind;
    bool includeLast;

    // Left unset, so that storage for a batch of records costs no writes before its own.
    KeptRecord() {}

    std::int32_t Top() const { return (kind == Round ? y0 : std::min(y0, y1)) - reach; }
    std::int32_t Bottom() const { return (kind == Round ? y0 : std::max(y0, y1)) + reach; }
    // A round's ring mask in the low byte of x1, and its fill's plus one (0: no fill) above.
    int RingMask() const { return x1 & 0xFF; }
    int FillMask() const { return (x1 >> 8) - 1; }
    // Equal records paint the same pixels, as long as the masks they name are the same.
    bool operator==(const KeptRecord&) const = default;
};

// A kept line's setup, worked out once for the many bands that paint it.
union LineSetup {
    ThinLineSetup thin;
    CapsuleSetup wide;
};

class KeptLayer {
  public:
    // An image of width × height pixels that starts as, and is cleared to, `background`.
    KeptLayer(int width, int height, std::vector<Pixel> background);

    // The background, and the image as it is, without what is kept: drawn into at once only
    // after PaintBeforeDrawing, or after Clear when nothing is kept.
    const Pixel* Background() const { return background_.data(); }
    Pixel* Image() { return image_.data(); }
    // Each call that may put the base in takes `grid`, the buffer indices of the grid dots,
    // ascending, which the surface keeps: dots added to the base waiting (AddGridToBase) are
    // read from there when the base is put in.
    //
    // The image with what is kept painted and the base put in.
    Pixel* Painted(const std::vector<std::uint32_t>& grid) {
        Paint(grid);
        PutBase(grid);
        return image_.data();
    }
    // Before drawing at once into the image: what is kept goes first.
    void PaintBeforeDrawing(const std::vector<std::uint32_t>& grid) {
        Paint(grid);
        PutBase(grid);
        base_.open = false;
    }
    // After each call that may keep: once more than kMostKeptUnpainted records are kept, they
    // are painted, and keeping goes on after them, which paints what painting them all at the
    // end would. A picture of millions of lines (the largest designs) would otherwise hold a
    // record of each, and the vector's growth as much again, until it is shown.
    static constexpr std::size_t kMostKeptUnpainted = std::size_t{1} << 20;
    void PaintWhenFull(const std::vector<std::uint32_t>& grid) {
        if (kept_.size() > kMostKeptUnpainted) {
            PaintBeforeDrawing(grid);
        }
    }

    // Forgets what is kept, which lies under the background now. When `keeping` (the image
    // is drawn into in DrawMode::CopyPen), the image is left to be the background until it is
    // needed, and the caller does not copy it in.
    void Clear(bool keeping);
    bool BasePending() const { return base_.pending; }
    // Grid dots drawn first after Clear in DrawMode::CopyPen are part of the base a layer's
    // records are painted on; while the base is still to be put in, they may wait with it.
    bool BaseTakesGrid() const { return base_.open && kept_.empty(); }
    bool GridCanWait() const { return base_.pending && !base_.gridPending; }
    void AddGridToBase(int columns, int rows, int pen, Pixel pixel, bool waiting);
    // The grid drawn so far is not the base's any more, as after a change of scale.
    void CloseBase() { base_.open = false; }

    // Keeps the segment between pixel positions, as a surface strokes it with pen width `pen`.
    void KeepSegment(double x0, double y0, double x1, double y1, bool includeLast, Pixel pixel,
                     int pen);
    // Keeps a batch of lines in user positions, (x, y) at the pixel ((x - originX) × unitX,
    // (y - originY) × unitY); a long batch is turned into records on the drawing threads.
    void KeepLines(const LineCall* calls, std::size_t count, double originX, double originY,
                   double unitX, double unitY);
    // Keeps the round of radius r at pixel position (x, y) as a surface draws it, filled first
    // in `fill` when `filled`. False when the shape is too wide or too far out for a mask; it
    // is then to be drawn at once.
    bool KeepRound(double x, double y, double r, Pixel pixel, int pen, bool filled, Pixel fill,
                   const std::vector<std::uint32_t>& grid);

    // The layer. What is drawn from Clear on goes into it while it is open: Clear opens it
    // when the surface keeps its drawing, RestoreLayer when it puts the layer back, and the
    // surface closes it when it stops keeping (another draw mode, persistent drawing off).
    void OpenLayer(bool open) { layer_.open = open; }
    void CloseLayer() { layer_.open = false; }
    // The key of the run the caller is about to draw.
    std::vector<std::uint32_t>* LayerKey();
    // Puts the layer back when the caller's key and the pixels per unit are the layer's, while
    // `keeping`; true when it did.
    bool RestoreLayer(bool keeping, double unitX, double unitY);
    // Keeps what was drawn since Clear, at unitX × unitY pixels per unit, as the layer.
    void KeepLayer(double unitX, double unitY, const std::vector<std::uint32_t>& grid);

    // The threads that paint: 0 chooses by the machine's cores.
    void SetDrawThreads(int threads);
    // Copies the image into `to`, on the drawing threads while they are warm; then the picture
    // is shown, and threads woken for it may sleep again.
    void ShowImage(Pixel* to);

  private:
    struct MaskEntry {
        int shape; // 0 disc, 1 thin ring, 2 thick ring
        double a, b;
        RoundMask mask;
    };
    // Each copy of a surface starts its own threads when it needs them.
    struct Workers {
        std::unique_ptr<WorkerPool> team;
        // Whether the team was woken for the picture being drawn: it polls until the picture is
        // shown, and takes copies of the whole image and smaller paintings than otherwise.
        bool warm = false;
        bool Warm() const { return warm && team; }
        Workers() = default;
        Workers(const Workers&) {}
        Workers& operator=(const Workers&) { return *this; }
        Workers(Workers&&) = default;
        Workers& operator=(Workers&&) = default;
    };
    struct RowSpan {
        std::int32_t top, bottom;
    };
    // The rows of a record that a damage's painting has to step, rowHi + 1 .. rowLo - 1 when
    // none: those of a line from the first tile row where it may meet a damaged tile to the
    // last, those of a wide line or round whose box meets one.
    struct Plan {
        int from, to;
    };

    // The threads a painting may take, and the team of that many, started when it is not yet.
    int DrawThreads() const;
    WorkerPool& Team(int threads);
    // Copies the image's size of pixels, on the drawing threads while they are warm.
    void CopyImage(const Pixel* from, Pixel* to);

    void Paint(const std::vector<std::uint32_t>& grid);
    // Clear in DrawMode::CopyPen leaves the image to be the background, and the grid dots drawn
    // first after it, until the image is looked at or drawn into: a painting that covers every
    // row puts them in each band of rows, and one of a layer's change only in the rows it
    // paints.
    void PutBase(const std::vector<std::uint32_t>& grid) {
        if (base_.pending) {
            BaseRows(0, height_ - 1, image_.data(), grid);
            base_.pending = false;
        }
    }
    // The base's rows lo .. hi into `rows`.
    void BaseRows(int lo, int hi, Pixel* rows, const std::vector<std::uint32_t>& grid) const;

    // Sets `kept` to the line between the rounded ends of a segment that RoundSegment kept, for
    // pen width `pen`, and returns its pixels as keptPixels_ counts them.
    double SegmentRecord(const std::int64_t ends[4], bool includeLast, Pixel pixel, int pen,
                         KeptRecord& kept) const;
    template <class Shape> int MaskOf(int shape, double a, double b, const Shape& outline);

    // Paints kept_ over the image and keeps the list. With a damage, only its tiles are painted
    // and the others are copied from `layer`, which gets the painted tiles, unless that would
    // cost about as much as painting everything. Without one, `layer`, when given, may get a
    // copy of what bands on threads painted. True when `layer` holds the image afterwards.
    bool PaintKept(const TileDamage* damage, Pixel* layer, const std::vector<std::uint32_t>& grid);
    bool PaintKeptRows(const TileDamage* damage, Pixel* layer,
                       const std::vector<std::uint32_t>& grid);
    // The work planned for records begin .. end - 1, as pixels and a setup each; `list` gets
    // the planned ones in order.
    double PlannedWork(std::size_t begin, std::size_t end, std::vector<std::uint32_t>& list) const;
    // Splits rows lo .. hi into up to `bands` bands of about equal work, into bands_.bandRows.
    void BalanceBands(int lo, int hi, int bands);
    // Adds the work of records begin .. end - 1 to `work` and `entering`, height_ + 1 each,
    // as the changes from each row to the next.
    void CountRowWork(std::size_t begin, std::size_t end, double* work, double* entering) const;
    // BalanceBands' cut, of the work every record added to bands_.rowWork and rowEntering.
    void CutBands(int lo, int hi, int bands);
    void PlanRecords(std::size_t begin, std::size_t end, int rowLo, int rowHi,
                     const TileDamage& damage);
    // Paints rows lo .. hi of the image, in `rows` when given; with a damage, the rows of its
    // tiles, the others being the layer's. Without one, the rows painted in `rows` go to
    // `layer` too when it is given.
    void PaintBand(int lo, int hi, const TileDamage* damage, Pixel* layer, std::vector<Pixel>* rows,
                   const std::vector<std::uint32_t>& grid,
                   std::vector<std::uint32_t>* reaching = nullptr);
    // Paints what is kept on rows rowLo .. rowHi into `rows`, those rows of the image; with a
    // damage, the pixels outside its tiles may be left unpainted or painted partly. Without
    // one, `reaching`, when given, is where the records that reach the rows are listed, and
    // the lines start from bands_.setups, which PrepareLines has filled.
    void PaintRows(int rowLo, int rowHi, Pixel* rows, const TileDamage* damage = nullptr,
                   std::vector<std::uint32_t>* reaching = nullptr) const;
    // Makes records begin .. end - 1 ready to be painted in many bands: their rows, and the
    // setups of the lines among them.
    void PrepareLines(std::size_t begin, std::size_t end);

    // Paints kept_ as the change from the layer's records to them: only the tiles the records
    // that differ reach are painted. False, with nothing painted, when so much changed that
    // painting everything is as quick.
    bool PaintChange(const std::vector<std::uint32_t>& grid);
    void MarkRecord(const KeptRecord& k, TileDamage& damage) const;

    // The image is the background with the grid dots of `grids`, drawn in DrawMode::CopyPen
    // from Clear on, while `open`, and kept_ is everything drawn over it since. It is still to
    // be the background while `pending`, with the grid dots in gridPixel when gridPending, as
    // PutBase puts them in.
    struct Base {
        bool open = false;
        bool pending = false;
        bool gridPending = false;
        Pixel gridPixel = 0;
        std::vector<std::uint32_t> grids; // columns, rows, pen and pixel of each
    };
    // Storage the paintings reuse from picture to picture.
    struct Bands {
        std::vector<double> rowWork; // the balance of the bands
        std::vector<double> rowEntering;
        std::vector<std::vector<double>> pieceRowWork; // each piece's work and entering
        std::vector<int> bandRows;
        std::vector<std::vector<Pixel>> bandImages;          // each band's rows while it is painted
        std::vector<std::vector<std::uint32_t>> bandRecords; // and the records reaching it
        // One per kept record while bands on threads paint everything: a line's setup, and
        // every record's rows, which each band reads in full and more quickly so than the
        // records.
        std::vector<LineSetup> setups;
        std::vector<RowSpan> recordRows;
        std::vector<Plan> plans;         // one per kept record while a damage is painted
        std::vector<double> plannedWork; // of each piece of the planning
        std::vector<std::vector<std::uint32_t>> plannedLists; // the records each piece planned
    };
    // The layer: its pixels and key, and the key the caller is writing.
    struct Layer {
        std::vector<Pixel> pixels;
        std::vector<std::uint32_t> key, nextKey;
        double unitX = 0, unitY = 0;
        bool kept = false;
        // Everything since Clear went to the image in DrawMode::CopyPen.
        bool open = false;
        // Whether its painting took the drawing threads.
        bool onThreads = false;
        // The records it was painted from over its base, when they are kept.
        std::vector<KeptRecord> records;
        std::vector<std::uint32_t> base;
        bool recordsKept = false;
    };

    int width_, height_;
    std::vector<Pixel> background_; // the background colour or picture, what Clear restores
    std::vector<Pixel> image_;
    Base base_;

    // kept_ is what is kept now; keptSpare_ the storage of the ones painted before, taken in
    // turns, so that the records being written are not the ones the painting threads read last.
    std::vector<KeptRecord> kept_, keptSpare_;
    double keptPixels_ = 0; // about the pixels kept_ paints
    std::vector<MaskEntry> masks_;
    int lastMask_ = -1;
    std::vector<std::size_t> pieceRecords_; // records kept by each piece of a batch of lines
    std::vector<double> piecePixels_;       // and their pixels

    Workers workers_;
    int drawThreads_ = 0;
    bool lastOnThreads_ = false; // whether the last painting took the drawing threads
    Bands bands_;

    Layer layer_;
    TileDamage damage_;
    std::vector<std::size_t> differing_; // reused by PaintChange
};

} // namespace raster
