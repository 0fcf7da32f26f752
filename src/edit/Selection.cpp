#include "Selection.h"

#include "Compaction.h"
#include "EditModes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

bool IsMarked(const ScenePoint& point) {
    return point.Selected == kTrue;
}

// The bounding box of the marked points' design positions.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void add(float x, float y) {
        minX = std::min(minX, static_cast<double>(x));
        minY = std::min(minY, static_cast<double>(y));
        maxX = std::max(maxX, static_cast<double>(x));
        maxY = std::max(maxY, static_cast<double>(y));
    }
    bool empty() const { return !(minX <= maxX); }
};

Box BoxOf(const IndexedArray<ScenePoint>& points, bool markedOnly) {
    Box box;
    for (const ScenePoint& p : points) {
        if (!markedOnly || IsMarked(p)) {
            box.add(p.X, p.Y);
        }
    }
    return box;
}

// The cell a position lies in; a cell's centre is its index + 0.5. Held far beyond any
// design's reach, so that a wild cursor converts safely.
int CellOf(float v) {
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(v)), -1e9, 1e9));
}

float CentreOf(long long cell) {
    return static_cast<float>(static_cast<double>(cell) + 0.5);
}

// The whole-cell offsets along one axis that keep [lo, hi] within [first, last], widened to
// take in 0 so that a set already outside is never pushed further out, only let back in.
int LimitAxis(long long wanted, double lo, double hi, double first, double last) {
    const double least = std::min(std::ceil(first - lo), 0.0);
    const double most = std::max(std::floor(last - hi), 0.0);
    const double limited = std::clamp(static_cast<double>(wanted), least, most);
    return static_cast<int>(limited);
}

// The whole-cell offset that brings a box of cells [lo, hi] on one axis inside [first, last];
// 0 when it is inside already. The box must fit.
long long BackInside(long long lo, long long hi, long long first, long long last) {
    if (lo < first) {
        return first - lo;
    }
    if (hi > last) {
        return last - hi;
    }
    return 0;
}

constexpr long long kFirstCellIndex = 0;
const long long kLastCellIndexX = CellOf(kLastCellX);
const long long kLastCellIndexY = CellOf(kLastCellY);

bool WithinCells(long long column, long long row) {
    return column >= kFirstCellIndex && column <= kLastCellIndexX && row >= kFirstCellIndex &&
           row <= kLastCellIndexY;
}

// The marked points' cells and the sums of their box's extreme cells: twice the box's centre.
struct MarkedCells {
    std::vector<int> points;
    std::vector<long long> columns;
    std::vector<long long> rows;
    long long sumX = 0; // first + last column
    long long sumY = 0; // first + last row
};

MarkedCells CellsOfMarked(const Design& design) {
    MarkedCells cells;
    cells.points = MarkedPoints(design);
    long long minC = 0, maxC = 0, minR = 0, maxR = 0;
    for (std::size_t k = 0; k < cells.points.size(); ++k) {
        const ScenePoint& p = design.Points[cells.points[k]];
        const long long c = CellOf(p.X);
        const long long r = CellOf(p.Y);
        cells.columns.push_back(c);
        cells.rows.push_back(r);
        minC = k == 0 ? c : std::min(minC, c);
        maxC = k == 0 ? c : std::max(maxC, c);
        minR = k == 0 ? r : std::min(minR, r);
        maxR = k == 0 ? r : std::max(maxR, r);
    }
    cells.sumX = minC + maxC;
    cells.sumY = minR + maxR;
    return cells;
}

// A quarter turn of the marked points' cells about their box's centre (y grows downward, so
// clockwise takes right to down). Where the box's width and height differ in parity the exact
// turn lands between cells, half a cell off in both directions; it then goes half a cell
// toward the larger cells when the box's column sum is odd and toward the smaller ones when it
// is even. A turn swaps those two cases, so the half-cell steps of consecutive turns cancel:
// four turns the same way, and a turn and its opposite, give back the cells they started from.
// Refused, changing nothing, when a turned point would leave the cells.
bool TurnMarked(Scene& scene, bool clockwise) {
    const MarkedCells cells = CellsOfMarked(scene.design);
    if (cells.points.empty()) {
        return false;
    }
    long long half = 0; // twice the half-cell step
    if ((cells.sumX - cells.sumY) % 2 != 0) {
        half = cells.sumX % 2 != 0 ? 1 : -1;
    }
    std::vector<long long> columns(cells.points.size());
    std::vector<long long> rows(cells.points.size());
    for (std::size_t k = 0; k < cells.points.size(); ++k) {
        // Doubled, so that the centre's halves stay whole numbers.
        const long long c2 = 2 * cells.columns[k];
        const long long r2 = 2 * cells.rows[k];
        const long long turnedC2 =
            clockwise ? cells.sumX + cells.sumY - r2 : cells.sumX - cells.sumY + r2;
        const long long turnedR2 =
            clockwise ? cells.sumY - cells.sumX + c2 : cells.sumY + cells.sumX - c2;
        columns[k] = (turnedC2 + half) / 2;
        rows[k] = (turnedR2 + half) / 2;
        if (!WithinCells(columns[k], rows[k])) {
            return false;
        }
    }
    for (std::size_t k = 0; k < cells.points.size(); ++k) {
        ScenePoint& p = scene.design.Points[cells.points[k]];
        p.X = CentreOf(columns[k]);
        p.Y = CentreOf(rows[k]);
    }
    return true;
}

// Mirrors the marked points' cells about their box's centre on one axis: cell c goes to
// first + last - c, which twice is c again, and the box keeps its cells.
bool MirrorMarked(Scene& scene, bool horizontally) {
    const MarkedCells cells = CellsOfMarked(scene.design);
    if (cells.points.empty()) {
        return false;
    }
    for (std::size_t k = 0; k < cells.points.size(); ++k) {
        ScenePoint& p = scene.design.Points[cells.points[k]];
        p.X = CentreOf(horizontally ? cells.sumX - cells.columns[k] : cells.columns[k]);
        p.Y = CentreOf(horizontally ? cells.rows[k] : cells.sumY - cells.rows[k]);
    }
    return true;
}

} // namespace

std::vector<int> MarkedPoints(const Design& design) {
    std::vector<int> marked;
    for (int i = 0; i <= design.LastPoint(); ++i) {
        if (IsMarked(design.Points[i])) {
            marked.push_back(i);
        }
    }
    return marked;
}

bool AnyMarked(const Design& design) {
    return std::any_of(design.Points.begin(), design.Points.end(), IsMarked);
}

void MarkOnly(Scene& scene, int point) {
    for (ScenePoint& p : scene.design.Points) {
        p.Selected = kFalse;
    }
    AddMark(scene, point);
    SelectLine(scene);
}

void AddMark(Scene& scene, int point) {
    if (IsLivePoint(scene.design, point)) {
        scene.design.Points[point].Selected = kTrue;
    }
    SelectLine(scene);
}

void ToggleMark(Scene& scene, int point) {
    if (IsLivePoint(scene.design, point)) {
        Bool16& selected = scene.design.Points[point].Selected;
        selected = selected == kTrue ? kFalse : kTrue;
    }
    SelectLine(scene);
}

void ClearMarks(Scene& scene) {
    for (ScenePoint& p : scene.design.Points) {
        p.Selected = kFalse;
    }
    SelectLine(scene);
}

void MarkAll(Scene& scene) {
    for (ScenePoint& p : scene.design.Points) {
        p.Selected = kTrue;
    }
    SelectLine(scene);
}

void MarkInBox(Scene& scene, float x0, float y0, float x1, float y1, bool add) {
    const float left = std::min(x0, x1);
    const float right = std::max(x0, x1);
    const float top = std::min(y0, y1);
    const float bottom = std::max(y0, y1);
    for (ScenePoint& p : scene.design.Points) {
        const bool inside = p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom;
        if (inside) {
            p.Selected = kTrue;
        } else if (!add) {
            p.Selected = kFalse;
        }
    }
    SelectLine(scene);
}

CellOffset LimitMarkedMove(const Design& design, CellOffset wanted) {
    const Box box = BoxOf(design.Points, true);
    if (box.empty()) {
        return {};
    }
    return {LimitAxis(wanted.dx, box.minX, box.maxX, kFirstCell, kLastCellX),
            LimitAxis(wanted.dy, box.minY, box.maxY, kFirstCell, kLastCellY)};
}

bool MoveMarked(Scene& scene, CellOffset wanted) {
    const CellOffset offset = LimitMarkedMove(scene.design, wanted);
    if (offset == CellOffset{}) {
        return false;
    }
    for (ScenePoint& p : scene.design.Points) {
        if (IsMarked(p)) {
            p.X = static_cast<float>(static_cast<double>(p.X) + offset.dx);
            p.Y = static_cast<float>(static_cast<double>(p.Y) + offset.dy);
        }
    }
    return true;
}

DesignPart CopyMarked(const Design& design) {
    DesignPart part;
    std::vector<int> newIndex(static_cast<std::size_t>(design.Points.count()), -1);
    const std::vector<int> marked = MarkedPoints(design);
    part.Points.rebuild(static_cast<int>(marked.size()) - 1);
    for (std::size_t k = 0; k < marked.size(); ++k) {
        const ScenePoint& from = design.Points[marked[k]];
        ScenePoint& to = part.Points[static_cast<int>(k)];
        to.X = from.X;
        to.Y = from.Y;
        to.Alive = kTrue;
        newIndex[static_cast<std::size_t>(marked[k])] = static_cast<int>(k);
    }
    const auto renumbered = [&](int point) {
        return IsLivePoint(design, point) ? newIndex[static_cast<std::size_t>(point)] : -1;
    };
    for (const SceneLink& from : design.Links) {
        const int p1 = renumbered(from.P1);
        const int p2 = renumbered(from.P2);
        if (from.Alive == kFalse || p1 < 0 || p2 < 0) {
            continue;
        }
        SceneLink& to = part.Links[part.Links.append()];
        to.P1 = static_cast<std::int16_t>(p1);
        to.P2 = static_cast<std::int16_t>(p2);
        to.IsMuscle = from.IsMuscle;
        to.MusclePhase = from.MusclePhase;
        to.MuscleBias = from.MuscleBias;
        to.Stiffness = from.Stiffness;
        to.Alive = kTrue;
    }
    return part;
}

bool PastePart(Scene& scene, const DesignPart& part, float cellX, float cellY) {
    const int count = part.Points.count();
    if (count == 0 || !std::isfinite(cellX) || !std::isfinite(cellY) ||
        scene.design.Points.count() + count > kMaxPoints) {
        return false;
    }
    long long minC = CellOf(part.Points[0].X), maxC = minC;
    long long minR = CellOf(part.Points[0].Y), maxR = minR;
    for (const ScenePoint& p : part.Points) {
        minC = std::min<long long>(minC, CellOf(p.X));
        maxC = std::max<long long>(maxC, CellOf(p.X));
        minR = std::min<long long>(minR, CellOf(p.Y));
        maxR = std::max<long long>(maxR, CellOf(p.Y));
    }
    if (maxC - minC > kLastCellIndexX - kFirstCellIndex ||
        maxR - minR > kLastCellIndexY - kFirstCellIndex) {
        return false;
    }
    long long dx = CellOf(cellX) - minC;
    long long dy = CellOf(cellY) - minR;
    dx += BackInside(minC + dx, maxC + dx, kFirstCellIndex, kLastCellIndexX);
    dy += BackInside(minR + dy, maxR + dy, kFirstCellIndex, kLastCellIndexY);

    for (ScenePoint& p : scene.design.Points) {
        p.Selected = kFalse;
    }
    const int first = scene.design.Points.count();
    scene.design.Points.resizeKeep(first + count - 1);
    for (int k = 0; k < count; ++k) {
        const ScenePoint& from = part.Points[k];
        // Placed as the pointer places a point: position and Alive, the rest zero.
        ScenePoint& to = scene.design.Points[first + k];
        to.X = CentreOf(CellOf(from.X) + dx);
        to.Y = CentreOf(CellOf(from.Y) + dy);
        to.Alive = kTrue;
        to.Selected = kTrue;
    }
    for (const SceneLink& from : part.Links) {
        if (!part.Points.contains(from.P1) || !part.Points.contains(from.P2)) {
            continue;
        }
        SceneLink& to = scene.design.Links[scene.design.Links.append()];
        to.P1 = static_cast<std::int16_t>(first + from.P1);
        to.P2 = static_cast<std::int16_t>(first + from.P2);
        to.IsMuscle = from.IsMuscle;
        to.MusclePhase = from.MusclePhase;
        to.MuscleBias = from.MuscleBias;
        to.Stiffness = from.Stiffness;
        to.Alive = kTrue;
    }
    SelectLine(scene);
    return true;
}

bool DuplicateMarked(Scene& scene) {
    const Box box = BoxOf(scene.design.Points, true);
    if (box.empty()) {
        return false;
    }
    return PastePart(scene, CopyMarked(scene.design), static_cast<float>(box.minX + 1),
                     static_cast<float>(box.minY + 1));
}

bool DeleteMarked(Scene& scene) {
    if (!AnyMarked(scene.design)) {
        return false;
    }
    for (ScenePoint& p : scene.design.Points) {
        if (IsMarked(p)) {
            p.Alive = kFalse;
        }
    }
    for (SceneLink& link : scene.design.Links) {
        const bool gone = !IsLivePoint(scene.design, link.P1) ||
                          !IsLivePoint(scene.design, link.P2) ||
                          scene.design.Points[link.P1].Alive == kFalse ||
                          scene.design.Points[link.P2].Alive == kFalse;
        if (gone) {
            link.Alive = kFalse;
        }
    }
    scene.editor.HotPoint = -1;
    RedBazaClear(scene);
    SelectLine(scene);
    return true;
}

bool MirrorMarkedHorizontally(Scene& scene) {
    return MirrorMarked(scene, true);
}

bool MirrorMarkedVertically(Scene& scene) {
    return MirrorMarked(scene, false);
}

bool RotateMarkedClockwise(Scene& scene) {
    return TurnMarked(scene, true);
}

bool RotateMarkedCounterClockwise(Scene& scene) {
    return TurnMarked(scene, false);
}
