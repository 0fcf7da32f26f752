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
    base_.grids.clear();
    base_.open = keeping;
    base_.pending = keeping;
    base_.gridPending = false;
}

void KeptLayer::AddGridToBase(int columns, int rows, int pen, Pixel pixel, bool waiting) {
    base_.open = true;
    base_.grids.insert(base_.grids.end(),
                       {static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows),
                        static_cast<std::uint32_t>(pen), pixel});
    if (waiting) {
        base_.gridPending = true;
        base_.gridPixel = pixel;
    }
}

void KeptLayer::BaseRows(int lo, int hi, Pixel* rows,
                         const std::vector<std::uint32_t>& grid) const {
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t first = static_cast<std::size_t>(lo) * w;
    const std::size_t end = (static_cast<std::size_t>(hi) + 1) * w;
    std::copy(background_.begin() + static_cast<std::ptrdiff_t>(first),
              background_.begin() + static_cast<std::ptrdiff_t>(end), rows);
    if (base_.gridPending) {
        for (auto i = std::lower_bound(grid.begin(), grid.end(), first);
             i != grid.end() && *i < end; ++i) {
            rows[*i - first] = base_.gridPixel;
        }
    }
}

void KeptLayer::Paint(const std::vector<std::uint32_t>& grid) {
    if (kept_.empty()) {
        return;
    }
    base_.open = false; // the image holds more than its base now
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
    layer_.nextKey.clear();
    return &layer_.nextKey;
}

bool KeptLayer::RestoreLayer(bool keeping, double unitX, double unitY) {
    if (!layer_.kept || !keeping || unitX != layer_.unitX || unitY != layer_.unitY ||
        layer_.nextKey != layer_.key) {
        // The layer is painted again next; when the last one took the drawing threads, they
        // are woken now and kept polling while the caller draws the picture, since waking them
        // when its painting starts can take as long as the painting. They take the copies and
        // the drawing over the layer too, until the picture is shown.
        if (layer_.kept && layer_.onThreads && workers_.team) {
            workers_.team->Warm(workers_.team->size(), kWarmMicroseconds);
            workers_.warm = true;
        }
        return false;
    }
    kept_.clear(); // all of it lies under the layer now
    keptPixels_ = 0;
    std::copy(layer_.pixels.begin(), layer_.pixels.end(), image_.begin());
    base_.pending = false;
    layer_.open = true;
    base_.open = false;
    return true;
}

void KeptLayer::KeepLayer(double unitX, double unitY, const std::vector<std::uint32_t>& grid) {
    // A layer painted from its records over the same background and grid at the same scale is
    // painted again only where the records changed.
    const bool changeOnly = layer_.kept && layer_.recordsKept && base_.open &&
                            base_.grids == layer_.base && unitX == layer_.unitX &&
                            unitY == layer_.unitY;
    layer_.kept = false;
    if (!layer_.open) {
        return;
    }
    lastOnThreads_ = false;
    if (!changeOnly || !PaintChange(grid)) {
        layer_.pixels.resize(image_.size());
        if (!PaintKept(nullptr, layer_.pixels.data(), grid)) {
            CopyImage(image_.data(), layer_.pixels.data());
        }
    }
    layer_.onThreads = lastOnThreads_;
    // The records go with the layer, and the storage of the layer's old ones to keeping.
    layer_.recordsKept = base_.open && kept_.size() <= kMostKeptWithLayer;
    if (layer_.recordsKept) {
        std::swap(layer_.records, kept_);
        layer_.base = base_.grids;
    } else {
        layer_.records.clear();
    }
    kept_.clear();
    keptPixels_ = 0;
    base_.open = false;
    std::swap(layer_.key, layer_.nextKey);
    layer_.unitX = unitX;
    layer_.unitY = unitY;
    layer_.kept = true;
}

} // namespace raster
