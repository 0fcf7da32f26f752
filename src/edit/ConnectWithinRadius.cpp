#include "ConnectWithinRadius.h"

#include "Compaction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

struct Pair {
    std::int16_t b;
    std::int16_t a;
};

// The distance rule: d = sqrt(dx^2 + dy^2) evaluated in double, held as a single, d <= radius.
// Most pairs are decided from the squared distance alone; only those near the radius take the
// square root, where the rounding to single decides.
class RadiusTest {
  public:
    explicit RadiusTest(float radius) : radius_(radius) {
        if (!(radius >= 0)) {
            return; // no distance qualifies
        }
        // Rounding to single is monotonic, so any d below the radius passes, and any d at or
        // above the next single after it fails.
        const double above = std::nextafter(radius, std::numeric_limits<float>::infinity());
        surelyIn_ = static_cast<double>(radius) * radius * (1 - 1e-12);
        surelyOut_ = above * above * (1 + 1e-12);
    }
    bool operator()(double dx, double dy) const {
        const double d2 = dx * dx + dy * dy;
        if (d2 > surelyOut_) {
            return false;
        }
        if (d2 <= surelyIn_) {
            return true;
        }
        return static_cast<float>(std::sqrt(d2)) <= radius_;
    }
    // Pairs closer than this may pass; a grid cell at least this wide keeps them neighbours.
    double reach() const { return std::sqrt(std::max(surelyOut_, 0.0)); }

  private:
    float radius_;
    double surelyIn_ = -1;
    double surelyOut_ = -1;
};

void AllPairsPlain(const Scene& scene, const RadiusTest& within, std::vector<Pair>& pairs,
                   const std::stop_token& stop) {
    const int lastPoint = scene.design.LastPoint();
    for (int b = 0; b <= lastPoint && pairs.size() <= kMaxConnectedLinks; ++b) {
        if (stop.stop_requested()) {
            return;
        }
        const ScenePoint& pb = scene.design.Points[b];
        for (int a = 0; a < b; ++a) {
            const ScenePoint& pa = scene.design.Points[a];
            if (within(static_cast<double>(pb.X) - pa.X, static_cast<double>(pb.Y) - pa.Y)) {
                pairs.push_back({static_cast<std::int16_t>(b), static_cast<std::int16_t>(a)});
            }
        }
    }
}

// Points in a uniform grid of square cells at least the radius wide, so every pair within the
// radius lies in the same or in neighbouring cells. Each cell holds its points in ascending
// index order (a counting sort), with their positions beside them for a sequential scan.
// A point off the finite plane is in no cell: no point lies within a finite radius of it.
class PointGrid {
  public:
    PointGrid(const Scene& scene, double cell, double minX, double minY, int columns, int rows)
        : cell_(cell), minX_(minX), minY_(minY), columns_(columns), rows_(rows),
          start_(static_cast<std::size_t>(columns) * rows + 1, 0) {
        const std::size_t count = static_cast<std::size_t>(scene.design.LastPoint() + 1);
        cellOf_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const int c = CellIndex(scene.design.Points[static_cast<int>(i)]);
            cellOf_[i] = c;
            if (c >= 0) {
                ++start_[static_cast<std::size_t>(c) + 1];
            }
        }
        for (std::size_t c = 1; c < start_.size(); ++c) {
            start_[c] += start_[c - 1];
        }
        members_.resize(static_cast<std::size_t>(start_.back()));
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            if (cellOf_[i] >= 0) {
                const ScenePoint& p = scene.design.Points[static_cast<int>(i)];
                const int slot = fill[static_cast<std::size_t>(cellOf_[i])]++;
                members_[static_cast<std::size_t>(slot)] = {static_cast<int>(i), p.X, p.Y};
            }
        }
    }

    // Calls visit(a) for every a < b within reach of b, cell by cell: ascending within a cell,
    // not across cells.
    template <typename Visit>
    void ForLowerNeighbours(int b, const ScenePoint& pb, const RadiusTest& within,
                            Visit visit) const {
        const int c = cellOf_[static_cast<std::size_t>(b)];
        if (c < 0) {
            return;
        }
        const int column = c % columns_;
        const int row = c / columns_;
        const int firstColumn = std::max(column - 1, 0);
        const int lastColumn = std::min(column + 1, columns_ - 1);
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows_ - 1); ++r) {
            for (int col = firstColumn; col <= lastColumn; ++col) {
                const std::size_t cellIndex = static_cast<std::size_t>(r) * columns_ + col;
                for (int m = start_[cellIndex]; m < start_[cellIndex + 1]; ++m) {
                    const Member& a = members_[static_cast<std::size_t>(m)];
                    if (a.index >= b) {
                        break;
                    }
                    if (within(static_cast<double>(pb.X) - a.x, static_cast<double>(pb.Y) - a.y)) {
                        visit(a.index);
                    }
                }
            }
        }
    }

  private:
    struct Member {
        int index;
        float x, y;
    };

    int Axis(double v, double origin, int cells) const {
        const double k = std::floor((v - origin) / cell_);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(cells - 1)));
    }
    int CellIndex(const ScenePoint& p) const {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            return -1;
        }
        return Axis(p.Y, minY_, rows_) * columns_ + Axis(p.X, minX_, columns_);
    }

    double cell_, minX_, minY_;
    int columns_, rows_;
    std::vector<int> start_;  // members of cell c: start_[c] .. start_[c + 1] - 1
    std::vector<int> cellOf_; // cell of every point, -1 for none
    std::vector<Member> members_;
};

// Returns false when the grid cannot serve (an infinite radius, within which nearly every pair
// lies), leaving the plain pair test to do the work.
bool AllPairsBucketed(const Scene& scene, float radius, const RadiusTest& within,
                      std::vector<Pair>& pairs, const std::stop_token& stop) {
    if (!std::isfinite(radius)) {
        return false;
    }
    double minX = std::numeric_limits<double>::max(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const ScenePoint& p : scene.design.Points) {
        if (std::isfinite(p.X) && std::isfinite(p.Y)) {
            minX = std::min<double>(minX, p.X);
            maxX = std::max<double>(maxX, p.X);
            minY = std::min<double>(minY, p.Y);
            maxY = std::max<double>(maxY, p.Y);
        }
    }
    if (minX > maxX) {
        return true; // no point on the finite plane
    }
    // A cell may be wider than the reach without losing pairs, only speed; the bound on the
    // cells per axis keeps the grid near the number of points whatever the radius and the
    // spread of the points.
    const int count = scene.design.LastPoint() + 1;
    const int maxCellsPerAxis = static_cast<int>(std::sqrt(2.0 * count)) + 2;
    const double extent = std::max(maxX - minX, maxY - minY);
    const double cell =
        std::max({within.reach() * (1 + 1e-9), extent / (maxCellsPerAxis - 1), 1e-30});
    const int columns = std::min(static_cast<int>((maxX - minX) / cell) + 1, maxCellsPerAxis);
    const int rows = std::min(static_cast<int>((maxY - minY) / cell) + 1, maxCellsPerAxis);
    const PointGrid grid(scene, cell, minX, minY, columns, rows);

    std::vector<std::int16_t> found;
    for (int b = 0; b < count && pairs.size() <= kMaxConnectedLinks; ++b) {
        if (stop.stop_requested()) {
            return true;
        }
        found.clear();
        grid.ForLowerNeighbours(b, scene.design.Points[b], within,
                                [&](int a) { found.push_back(static_cast<std::int16_t>(a)); });
        std::sort(found.begin(), found.end());
        for (const std::int16_t a : found) {
            pairs.push_back({static_cast<std::int16_t>(b), a});
        }
    }
    return true;
}

} // namespace

std::string ConnectFailureReason(ConnectOutcome outcome) {
    switch (outcome) {
    case ConnectOutcome::Connected:
        return {};
    case ConnectOutcome::TooManyPoints:
        return "в сцене больше " + std::to_string(kMaxPoints) + " точек";
    case ConnectOutcome::TooManyLinks:
        return "получилось бы больше " + std::to_string(kMaxConnectedLinks) + " связей";
    case ConnectOutcome::OutOfMemory:
        return "не хватило памяти";
    case ConnectOutcome::Cancelled:
        return "отменено";
    }
    return {};
}

ConnectOutcome SoedinTochkiVRadiuse(Scene& scene, float radius, std::stop_token stop) {
    const int count = scene.design.LastPoint() + 1;
    if (count > kMaxPoints) {
        return ConnectOutcome::TooManyPoints;
    }
    std::vector<Pair> pairs;
    try {
        // No distance lies within a negative or NaN radius: nothing to look for.
        if (count >= 2 && radius >= 0) {
            const RadiusTest within(radius);
            if (!AllPairsBucketed(scene, radius, within, pairs, stop)) {
                pairs.clear();
                AllPairsPlain(scene, within, pairs, stop);
            }
        }
        if (stop.stop_requested()) {
            return ConnectOutcome::Cancelled;
        }
        if (pairs.size() > kMaxConnectedLinks) {
            return ConnectOutcome::TooManyLinks;
        }
        // Rebuilding either succeeds or leaves the old links in place.
        scene.design.Links.rebuild(static_cast<int>(pairs.size()) - 1);
    } catch (const std::bad_alloc&) {
        return ConnectOutcome::OutOfMemory;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SceneLink& link = scene.design.Links[static_cast<int>(i)];
        link.P1 = pairs[i].b;
        link.P2 = pairs[i].a;
        link.Alive = kTrue;
    }
    RedBazaClear(scene);
    scene.editor.SelectedLink = -1;
    scene.editor.Holding = kFalse;
    scene.sim.Holding = kFalse;
    if (scene.Editing != kTrue) {
        // The running simulation goes on with the new links, every field but the ends zero.
        scene.sim.Links = scene.design.Links;
    }
    return ConnectOutcome::Connected;
}
