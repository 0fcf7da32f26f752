#pragma once

// The commands on the marked points: the marks are the points' Selected flags, the same ones a
// modifier-click sets, and every command that changes them ends with SelectLine, so a link is
// marked exactly when both its ends are. (Moves, mirrors and turns leave the marks and so the
// links' flags as they are.) The commands work on the design in the editor and never
// draw; the window runs each as one undoable step and redraws.
//
// Design points sit on cell centres (a whole number + 0.5). Moves, pastes, mirrors and turns keep
// them there, and keep every moved point within the view's cells (kFirstCell .. kLastCellX,
// kLastCellY): a set that would leave them goes as far as it can and stops at the edge, and a
// set already partly outside never goes further out, only back in. A point off a
// cell's centre (from a file) moves by whole cells as it is; a paste, mirror or turn puts it on
// the centre of its cell first. Moved and pasted points may land on a cell another point holds:
// the commands never look at the points they do not move, and a later move parts them again.

#include "scene/Scene.h"

#include <cstdint>
#include <vector>

// The cell centres a moved or pasted point may take: the scene view's 130 x 100 cells.
inline constexpr float kFirstCell = 0.5f;
inline constexpr float kLastCellX = 129.5f;
inline constexpr float kLastCellY = 99.5f;

// The marked points, ascending.
std::vector<int> MarkedPoints(const Design& design);
bool AnyMarked(const Design& design);

// Marks only `point`; adds it to the marks; toggles its mark. An index that names no live point
// does nothing (MarkOnly then clears the marks).
void MarkOnly(Scene& scene, int point);
void AddMark(Scene& scene, int point);
void ToggleMark(Scene& scene, int point);
void ClearMarks(Scene& scene);
void MarkAll(Scene& scene);

// Marks the points whose design position lies within the box spanned by the two corners (in
// either order, edges included); `add` keeps the earlier marks, otherwise only these are marked.
void MarkInBox(Scene& scene, float x0, float y0, float x1, float y1, bool add);

// A whole-cell offset.
struct CellOffset {
    int dx = 0;
    int dy = 0;
    bool operator==(const CellOffset&) const = default;
};

// The part of (dx, dy) the marked points can move by and all stay within the cells.
CellOffset LimitMarkedMove(const Design& design, CellOffset wanted);

// Moves the marked points by the limited offset; false, changing nothing, when it is (0, 0) or
// nothing is marked.
bool MoveMarked(Scene& scene, CellOffset wanted);

// A copied part of a design: the marked points (positions as they were, every other field but
// X, Y and Alive zero) and the links whose two ends are marked, renumbered to the part's points,
// with their muscle flag, phase, bias and stiffness. What a project file holds of a design.
struct DesignPart {
    IndexedArray<ScenePoint> Points;
    IndexedArray<SceneLink> Links;
};

DesignPart CopyMarked(const Design& design);

// Adds the part's points and links at the end of the design's arrays, shifted by whole cells so
// that the top-left cell of the part's bounding box lands on the cell of (cellX, cellY) (moved
// back inside the cells where it would leave them), and makes the pasted points the only marks.
// False, changing nothing, for an empty part, a part too large for the cells, or one that would
// take the design past kMaxPoints points.
bool PastePart(Scene& scene, const DesignPart& part, float cellX, float cellY);

// Дублировать: a copy of the marked points and their links one cell right and one down (or as
// close as the cells allow), which become the marks. False when nothing is marked.
bool DuplicateMarked(Scene& scene);

// Удалить: the marked points with every link that touches them; the arrays are compacted
// (RedBazaClear). False when nothing is marked.
bool DeleteMarked(Scene& scene);

// Mirrors the marked points about the centre of their bounding box, left to right or top to
// bottom; the box stays where it is. Twice gives back the same positions.
bool MirrorMarkedHorizontally(Scene& scene);
bool MirrorMarkedVertically(Scene& scene);

// Turns the marked points by 90 degrees about their centre, on cell centres; four turns the same
// way, and a turn and its opposite, give back the same positions. Where the box's width and
// height differ in parity the turned points go half a cell aside to land on cells (see
// Selection.cpp). False, changing nothing, when nothing is marked or a turned point would leave
// the cells: a turn is never pushed back inside, which would spoil the four turns' return.
bool RotateMarkedClockwise(Scene& scene);
bool RotateMarkedCounterClockwise(Scene& scene);
