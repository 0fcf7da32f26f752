// The image and its base, the layer, and the drawing threads of a kept layer.

#include "RasterKeptLayer.h"

#include <algorithm>
#include <utility>

namespace raster {

namespace {

// How long the drawing threads poll for a layer's painting: longer than drawing a large
// design's links takes before it.
constexpr int kWarmMicroseconds = 4000;
// The longest list of records a kept layer keeps to compare the next one with: 24 MB.
constexpr std::size_t kMostKeptWithLayer = std::size_t{1} << 20;
// The longest list of kept records that is written in turns with a second one (keptSpare_):
// 24 MB.
constexpr std::size_t kMostKeptInTurns = std::size_t{1} << 20;
// Threads beyond this add little. On 15 cores a full painting of 40,000 long lines still
// gains a sixth from 8 threads to 15, now that the bands count the starts of their lines.
constexpr int kMaxDrawThreads = 16;

int DefaultDrawThreads() {
    const int cores = HardwareThreads(); // the cores this process may run on
    return std::clamp(cores, 1, kMaxDrawThreads);
}

} // namespace

KeptLayer::KeptLayer(int width, int height, std::vector<Pixel> background)
    : width_(width), height_(height), background_(std::move(background)), image_(background_) {}

void KeptLayer::Clear(bool keeping) {
    kept_.clear();
    keptPixels_ = 0;
    base_.clear();
    baseOpen_ = keeping;
    basePending_ = keeping;
    gridPending_ = false;
}

void KeptLayer::AddGridToBase(int columns, int rows, int pen, Pixel pixel, bool waiting) {
    baseOpen_ = true;
    base_.insert(base_.end(),
                 {static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows),
                  static_cast<std::uint32_t>(pen), pixel});
    if (waiting) {
        gridPending_ = true;
        gridPixel_ = pixel;
    }
}

void KeptLayer::BaseRows(int lo, int hi, Pixel* rows,
                         const std::vector<std::uint32_t>& grid) const {
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t first = static_cast<std::size_t>(lo) * w;
    const std::size_t end = (static_cast<std::size_t>(hi) + 1) * w;
    std::copy(background_.begin() + static_cast<std::ptrdiff_t>(first),
              background_.begin() + static_cast<std::ptrdiff_t>(end), rows);
    if (gridPending_) {
        for (auto i = std::lower_bound(grid.begin(), grid.end(), first);
             i != grid.end() && *i < end; ++i) {
            rows[*i - first] = gridPixel_;
        }
    }
}

void KeptLayer::Paint(const std::vector<std::uint32_t>& grid) {
    if (kept_.empty()) {
        return;
    }
    baseOpen_ = false; // the image holds more than its base now
    PaintKept(nullptr, nullptr, grid);
    // Storage in turns only for the pictures of an editor's size: a second list as long as
    // millions of records would cost more memory than its writes save.
    if (kept_.size() <= kMostKeptInTurns) {
        std::swap(kept_, keptSpare_);
    }
    kept_.clear();
    keptPixels_ = 0;
}

void KeptLayer::SetDrawThreads(int threads) {
    drawThreads_ = std::max(threads, 0);
}

int KeptLayer::DrawThreads() const {
    return drawThreads_ > 0 ? drawThreads_ : DefaultDrawThreads();
}

WorkerPool& KeptLayer::Team(int threads) {
    if (!workers_.team || workers_.team->size() != threads) {
        workers_.team = std::make_unique<WorkerPool>(threads);
    }
    return *workers_.team;
}

void KeptLayer::CopyImage(const Pixel* from, Pixel* to) {
    const std::size_t n = image_.size();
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

void KeptLayer::ShowImage(Pixel* to) {
    CopyImage(image_.data(), to);
    if (workers_.Warm()) {
        workers_.warm = false;
        workers_.team->Warm(1, 0); // the threads may sleep again
    }
}

std::vector<std::uint32_t>* KeptLayer::LayerKey() {
    nextLayerKey_.clear();
    return &nextLayerKey_;
}

bool KeptLayer::RestoreLayer(bool keeping, double unitX, double unitY) {
    if (!layerKept_ || !keeping || unitX != layerUnitX_ || unitY != layerUnitY_ ||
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
    std::copy(layer_.begin(), layer_.end(), image_.begin());
    basePending_ = false;
    layerOpen_ = true;
    baseOpen_ = false;
    return true;
}

void KeptLayer::KeepLayer(double unitX, double unitY, const std::vector<std::uint32_t>& grid) {
    // A layer painted from its records over the same background and grid at the same scale is
    // painted again only where the records changed.
    const bool changeOnly = layerKept_ && layerRecordsKept_ && baseOpen_ && base_ == layerBase_ &&
                            unitX == layerUnitX_ && unitY == layerUnitY_;
    layerKept_ = false;
    if (!layerOpen_) {
        return;
    }
    lastOnThreads_ = false;
    if (!changeOnly || !PaintChange(grid)) {
        PaintKept(nullptr, nullptr, grid);
        layer_.resize(image_.size());
        CopyImage(image_.data(), layer_.data());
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
    layerUnitX_ = unitX;
    layerUnitY_ = unitY;
    layerKept_ = true;
}

} // namespace raster
