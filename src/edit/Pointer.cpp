/*
 * Turns pointer moves, presses, releases and double clicks into changes of the scene, and tells
 * the caller whether to redraw, beep or draw a band. A move stores the cursor and the hot point or
 * link; a press carries no position and acts on what the last move stored, so moves must come
 * first. While editing, a press goes to the handler of the current mode; otherwise it only takes
 * hold of a simulated point for dragging.
 */
#include "Pointer.h"

#include "Compaction.h"
#include "EditModes.h"
#include "HotSearch.h"
#include "Polygon.h"
#include "Selection.h"

#include <cmath>

namespace {

// Only kTrue itself counts as set; another nonzero value reads as false.
bool IsTrue(Bool16 flag) {
    return flag == kTrue;
}

// Truncation toward zero, then the middle of the cell.
float SnapToCell(float v) {
    // For example 3.7 becomes 3.5 and -1.2 becomes -0.5. Truncation makes the cell at zero two
    // units wide: -0.3 and 0.8 both give 0.5. A NaN or infinity passes through and is refused when
    // a point is added.
    return static_cast<float>(std::trunc(static_cast<double>(v)) + 0.5);
}

// A chain can only be open at a point of the scene; an open end that has gone stale counts as
// no chain, so nothing ever links to it.
bool ChainOpen(const Scene& scene) {
    return IsTrue(scene.editor.Holding) && IsLivePoint(scene.design, scene.editor.HeldPoint);
}

// The first dead slot, else a new zeroed record; -1 when the index would not fit a link's
// 16-bit endpoint, or when the cursor is not a usable position.
int AddPointAtCursor(Scene& scene) {
    if (!std::isfinite(scene.editor.CursorX) || !std::isfinite(scene.editor.CursorY)) {
        return -1;
    }
    int slot = -1;
    const int lastPoint = scene.design.LastPoint();
    for (int i = 0; i <= lastPoint && slot < 0; ++i) {
        if (scene.design.Points[i].Alive == kFalse) {
            slot = i;
        }
    }
    if (slot < 0) {
        // lastPoint + 1 is the index the new record would get. Reusing a dead slot needs no such
        // check, since its index is already in use.
        if (lastPoint + 1 >= kMaxPoints) {
            return -1;
        }
        slot = scene.design.Points.append();
    }
    ScenePoint& p = scene.design.Points[slot];
    p.X = scene.editor.CursorX;
    p.Y = scene.editor.CursorY;
    p.Alive = kTrue;
    return slot;
}

// A link from the chain's open end to ClickedPoint, in the first dead slot or a new record.
void AddChainLink(Scene& scene) {
    int slot = -1;
    const int lastLink = scene.design.LastLink();
    for (int i = 0; i <= lastLink && slot < 0; ++i) {
        if (scene.design.Links[i].Alive == kFalse) {
            slot = i;
        }
    }
    if (slot < 0) {
        slot = scene.design.Links.append();
    }
    SceneLink& link = scene.design.Links[slot];
    link.P1 = static_cast<std::int16_t>(scene.editor.HeldPoint);
    link.P2 = static_cast<std::int16_t>(scene.editor.ClickedPoint);
    link.Alive = kTrue;
}

// Direction does not matter: a link stored as 3-7 is also found for 7 and 3.
bool LinkExists(const Scene& scene, int a, int b) {
    for (const SceneLink& link : scene.design.Links) {
        if ((link.P1 == a && link.P2 == b) || (link.P1 == b && link.P2 == a)) {
            return true;
        }
    }
    return false;
}

// The links go with the point, so none is left with a dead endpoint, and HotPoint is reset because
// it may name the point just deleted. The caller gets here only with no chain open, so HeldPoint
// needs no care.
void DeletePointWithLinks(Scene& scene, int point) {
    scene.design.Points[point].Alive = kFalse;
    for (SceneLink& link : scene.design.Links) {
        if (link.P1 == point || link.P2 == point) {
            link.Alive = kFalse;
        }
    }
    scene.editor.HotPoint = -1;
}

struct PressOutcome {
    bool compactAndRedraw = true;
    bool beep = false;
};

// The branch order carries the rules: a left press with a modifier never reaches the chain
// branches, and a right press deletes a point only when there is no chain to end. Plain left
// presses on empty ground that add points 4, 5 and 6 leave links 4-5 and 5-6, with the chain open
// at 6.
PressOutcome PointModePress(Scene& scene, int button, int modifiers) {
    PressOutcome outcome;
    const bool hot = IsLivePoint(scene.design, scene.editor.HotPoint);
    // A stale open end is dropped first, so that the branches below can use HeldPoint unchecked
    // whenever `holding` is true.
    if (IsTrue(scene.editor.Holding) && !ChainOpen(scene)) {
        scene.editor.Holding = kFalse;
    }
    const bool holding = IsTrue(scene.editor.Holding);
    if (button == kLeftButton &&
        (modifiers & (kShiftModifier | kCtrlModifier | kAltModifier)) != 0) {
        if (!holding && hot) {
            Bool16& selected = scene.design.Points[scene.editor.HotPoint].Selected;
            selected = selected == kFalse ? kTrue : kFalse;
            SelectLine(scene);
        }
    } else if (button == kLeftButton && !holding) {
        const int start = hot ? scene.editor.HotPoint : AddPointAtCursor(scene);
        if (start >= 0) {
            scene.editor.HeldPoint = start;
            scene.editor.Holding = kTrue;
        } else {
            outcome.beep = true;
        }
    } else if (button == kLeftButton && !hot) {
        // When no point can be added, the chain stays open where it was and the press only beeps.
        const int added = AddPointAtCursor(scene);
        if (added >= 0) {
            scene.editor.ClickedPoint = added;
            AddChainLink(scene);
            scene.editor.HeldPoint = scene.editor.ClickedPoint;
        } else {
            outcome.beep = true;
        }
    } else if (button == kLeftButton) {
        scene.editor.ClickedPoint = scene.editor.HotPoint;
        // A refused duplicate leaves the chain open at its old end, so another point can be tried.
        if (LinkExists(scene, scene.editor.HeldPoint, scene.editor.ClickedPoint)) {
            outcome.beep = true;
        } else if (scene.editor.HeldPoint == scene.editor.ClickedPoint) {
            // The band last drawn stays on screen until the next redraw.
            scene.editor.Holding = kFalse;
            outcome.compactAndRedraw = false;
        } else {
            AddChainLink(scene);
            scene.editor.HeldPoint = scene.editor.ClickedPoint;
        }
    } else if (button == kRightButton && holding) {
        scene.editor.Holding = kFalse;
    } else if (button == kRightButton && hot) {
        DeletePointWithLinks(scene, scene.editor.HotPoint);
    }
    return outcome;
}

// The right button depends on the selection: with no live link selected it deletes the hot link,
// otherwise it clears that link's IsMuscle. Either way, even off any link, it ends by dropping the
// selection.
void LinkModePress(Scene& scene, int button) {
    const bool hot = IsLiveLink(scene.design, scene.editor.HotLink);
    if (button == kLeftButton) {
        scene.editor.SelectedLink = hot ? scene.editor.HotLink : -1;
    } else if (button == kRightButton) {
        if (hot) {
            SceneLink& link = scene.design.Links[scene.editor.HotLink];
            if (!IsLiveLink(scene.design, scene.editor.SelectedLink)) {
                link.Alive = kFalse;
                scene.editor.HotLink = -1;
            } else {
                link.IsMuscle = kFalse;
            }
        }
        scene.editor.SelectedLink = -1;
    }
}

} // namespace

PointerMoveResult PointerMoved(Scene& scene, float x, float y) {
    PointerMoveResult result;
    scene.editor.CursorX = SnapToCell(x);
    scene.editor.CursorY = SnapToCell(y);
    // Unlike the cursor, the drag target keeps its fraction: x = 3.7 gives 4.2 here but 3.5 in
    // CursorX.
    scene.sim.DragTargetX = static_cast<float>(static_cast<double>(x) + 0.5);
    scene.sim.DragTargetY = static_cast<float>(static_cast<double>(y) + 0.5);

    if (!IsTrue(scene.Editing)) {
        // The simulation is searched at the raw position, while the search for editing below uses
        // the snapped cursor.
        scene.editor.HotPoint = FindHotPoint(scene.sim.Points, x, y, true);
        return result;
    }

    const int previousHot = scene.editor.HotPoint;
    scene.editor.HotPoint =
        FindHotPoint(scene.design.Points, scene.editor.CursorX, scene.editor.CursorY, false);
    if (scene.editor.EditMode == kPointMode || scene.editor.EditMode == kSelectMode) {
        result.shape = scene.editor.HotPoint == -1 ? PointerShape::Crosshair : PointerShape::Custom;
    }
    result.redraw = scene.editor.HotPoint != previousHot;
    // The selection tool draws no chain; one left open in another mode waits there.
    if (ChainOpen(scene) && scene.editor.EditMode != kSelectMode) {
        const ScenePoint& end = scene.design.Points[scene.editor.HeldPoint];
        result.band = {true, end.X, end.Y, scene.editor.CursorX, scene.editor.CursorY};
    }

    if (scene.editor.EditMode == kLinkMode) {
        scene.editor.HotLink =
            FindHotLink(scene.design, scene.sim.DragTargetX, scene.sim.DragTargetY);
        // Replaces any band set above, so an open chain shows none in link mode but stays open.
        result.shape = scene.editor.HotLink == -1 ? PointerShape::Crosshair : PointerShape::Custom;
        // The redraw that follows shows the persistent image and so erases the band.
        result.redraw = true;
        result.band.visible = false;
    }
    return result;
}

PressResult PointerPressed(Scene& scene, int button, int modifiers) {
    PressResult result;
    if (!IsTrue(scene.Editing)) {
        // The index may be -1 or outdated, so it is checked against the simulation's points before
        // the drag starts.
        if (scene.sim.Points.contains(scene.editor.HotPoint)) {
            scene.sim.HeldPoint = scene.editor.HotPoint;
            scene.sim.Holding = kTrue;
        }
        return result;
    }

    // The selection tool takes its presses itself (SelectionTool.h); here it adds nothing.
    if (scene.editor.EditMode == kSelectMode) {
        return result;
    }
    PressOutcome outcome;
    if (scene.editor.EditMode == kPointMode) {
        outcome = PointModePress(scene, button, modifiers);
    } else if (scene.editor.EditMode == kLinkMode) {
        LinkModePress(scene, button);
    } else if (scene.editor.EditMode == kPolygonMode && button == kLeftButton &&
               IsLivePoint(scene.design, scene.editor.HotPoint)) {
        AppendPolygonCorner(scene, scene.editor.HotPoint);
    }
    if (outcome.compactAndRedraw) {
        // Also runs after presses that beeped or changed nothing; only closing a chain on its own
        // open end skips it.
        RedBazaClear(scene);
    }
    result.redraw = outcome.compactAndRedraw;
    result.beep = outcome.beep;
    return result;
}

// While editing, a release does nothing: a chain is built from separate presses and must outlast
// each one.
void PointerReleased(Scene& scene) {
    if (!IsTrue(scene.Editing)) {
        scene.sim.Holding = kFalse;
    }
}

// Ends both the chain and the drag, whether editing or not; points and links already added stay.
void PointerDoubleClicked(Scene& scene) {
    scene.editor.Holding = kFalse;
    scene.sim.Holding = kFalse;
}
