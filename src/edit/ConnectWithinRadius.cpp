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

// The one distance rule every method shares, so that they agree exactly.
bool WithinRadius(const ScenePoint& p, const ScenePoint& q, float radius) {
    const double dx = static_cast<double>(p.X) - q.X;
    const double dy = static_cast<double>(p.Y) - q.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy)) <= radius;
}

void AllPairsPlain(const Scene& scene, float radius, std::vector<Pair>& pairs) {
    const int lastPoint = scene.LastPoint();
    for (int b = 0; b <= lastPoint; ++b) {
        for (int a = 0; a < b; ++a) {
            if (WithinRadius(scene.Points[b], scene.Points[a], radius)) {
                pairs.push_back({static_cast<std::int16_t>(b), static_cast<std::int16_t>(a)});
            }
        }
    }
}

// Points in a uniform grid of square cells at least `radius` wide, so every pair within the
// radius lies in the same or in neighbouring cells. The cells hold point indices in ascending
// order (a counting sort), which lets each point look only at lower indices.
class PointGrid {
  public:
    PointGrid(const Scene& scene, double cell, double minX, double minY, int columns, int rows)
        : cell_(cell), minX_(minX), minY_(minY), columns_(columns), rows_(rows),
          start_(static_cast<std::size_t>(columns) * rows + 1, 0) {
        const int count = scene.LastPoint() + 1;
        cellOf_.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int c = CellIndex(scene.Points[i]);
            cellOf_[static_cast<std::size_t>(i)] = c;
            if (c >= 0) {
                ++start_[static_cast<std::size_t>(c) + 1];
            }
        }
        for (std::size_t c = 1; c < start_.size(); ++c) {
            start_[c] += start_[c - 1];
        }
        members_.resize(static_cast<std::size_t>(count));
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        for (int i = 0; i < count; ++i) {
            const int c = cellOf_[static_cast<std::size_t>(i)];
            if (c >= 0) {
                members_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = i;
            }
        }
    }

    // The lower-indexed points of b's cell and its eight neighbours, in no particular order.
    template <typename Visit> void ForLowerNeighbours(int b, Visit visit) const {
        const int c = cellOf_[static_cast<std::size_t>(b)];
        if (c < 0) {
            return;
        }
        const int column = c % columns_;
        const int row = c / columns_;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows_ - 1); ++r) {
            for (int col = std::max(column - 1, 0); col <= std::min(column + 1, columns_ - 1);
                 ++col) {
                const std::size_t cellIndex = static_cast<std::size_t>(r) * columns_ + col;
                for (int m = start_[cellIndex]; m < start_[cellIndex + 1]; ++m) {
                    const int a = members_[static_cast<std::size_t>(m)];
                    if (a >= b) {
                        break;
                    }
                    visit(a);
                }
            }
        }
    }

  private:
    int Axis(double v, double origin, int cells) const {
        const double k = std::floor((v - origin) / cell_);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(cells - 1)));
    }
    // -1 for a point off the finite plane: no point lies within a finite radius of it.
    int CellIndex(const ScenePoint& p) const {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            return -1;
        }
        return Axis(p.Y, minY_, rows_) * columns_ + Axis(p.X, minX_, columns_);
    }

    double cell_, minX_, minY_;
    int columns_, rows_;
    std::vector<int> start_;  // members of cell c: start_[c] .. start_[c + 1] - 1
    std::vector<int> cellOf_; // cell of every point
    std::vector<int> members_;
};

// Returns false when the grid cannot serve (an infinite radius, within which nearly every pair
// lies), leaving the plain pair test to do the work.
bool AllPairsBucketed(const Scene& scene, float radius, std::vector<Pair>& pairs) {
    const int count = scene.LastPoint() + 1;
    if (!std::isfinite(radius)) {
        return false;
    }
    double minX = std::numeric_limits<double>::max(), maxX = -minX;
    double minY = minX, maxY = -minX;
    for (const ScenePoint& p : scene.Points) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            continue;
        }
        minX = std::min<double>(minX, p.X);
        maxX = std::max<double>(maxX, p.X);
        minY = std::min<double>(minY, p.Y);
        maxY = std::max<double>(maxY, p.Y);
    }
    // A cell may be wider than the radius without losing pairs, only speed. The margin covers
    // distances that round down to the radius when held as singles; the extent bound keeps the
    // grid near the number of points whatever the radius and the spread of the points.
    const int maxCellsPerAxis = static_cast<int>(std::sqrt(2.0 * count)) + 2;
    if (minX > maxX) {
        return true; // no point on the finite plane
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    const double cell =
        std::max({static_cast<double>(radius) * (1 + 1e-5), extent / (maxCellsPerAxis - 1), 1e-30});
    const int columns = std::min(static_cast<int>((maxX - minX) / cell) + 1, maxCellsPerAxis);
    const int rows = std::min(static_cast<int>((maxY - minY) / cell) + 1, maxCellsPerAxis);
    const PointGrid grid(scene, cell, minX, minY, columns, rows);

    std::vector<std::int16_t> found;
    for (int b = 0; b < count; ++b) {
        found.clear();
        const ScenePoint& pb = scene.Points[b];
        grid.ForLowerNeighbours(b, [&](int a) {
            if (WithinRadius(pb, scene.Points[a], radius)) {
                found.push_back(static_cast<std::int16_t>(a));
            }
        });
        std::sort(found.begin(), found.end());
        for (const std::int16_t a : found) {
            pairs.push_back({static_cast<std::int16_t>(b), a});
        }
    }
    return true;
}

} // namespace

bool SoedinTochkiVRadiuse(Scene& scene, float radius) {
    const int count = scene.LastPoint() + 1;
    if (count > kMaxPoints) {
        return false;
    }
    std::vector<Pair> pairs;
    try {
        // No distance lies within a negative or NaN radius: nothing to look for.
        if (count >= 2 && radius >= 0) {
            if (!AllPairsBucketed(scene, radius, pairs)) {
                pairs.clear();
                AllPairsPlain(scene, radius, pairs);
            }
        }
        // Rebuilding either succeeds or leaves the old links in place.
        scene.Links.rebuild(static_cast<int>(pairs.size()) - 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SceneLink& link = scene.Links[static_cast<int>(i)];
        link.P1 = pairs[i].b;
        link.P2 = pairs[i].a;
        link.Alive = kTrue;
    }
    RedBazaClear(scene);
    scene.SelectedLink = -1;
    scene.Holding = kFalse;
    return true;
}
