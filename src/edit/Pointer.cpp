#include "Pointer.h"

#include "Compaction.h"
#include "EditModes.h"
#include "HotSearch.h"
#include "Polygon.h"

#include <cmath>

namespace {

bool IsTrue(Bool16 flag) {
    return flag == kTrue;
}

// Truncation toward zero, then the middle of the cell.
float SnapToCell(float v) {
    return static_cast<float>(std::trunc(static_cast<double>(v)) + 0.5);
}

// A chain can only be open at a point of the scene; an open end that has gone stale counts as
// no chain, so nothing ever links to it.
bool ChainOpen(const Scene& scene) {
    return IsTrue(scene.Holding) && IsLivePoint(scene, scene.HeldPoint);
}

// The first dead slot, else a new zeroed record; -1 when the index would not fit a link's
// 16-bit endpoint, or when the cursor is not a usable position.
int AddPointAtCursor(Scene& scene) {
    if (!std::isfinite(scene.CursorX) || !std::isfinite(scene.CursorY)) {
        return -1;
    }
    int slot = -1;
    const int lastPoint = scene.LastPoint();
    for (int i = 0; i <= lastPoint && slot < 0; ++i) {
        if (scene.Points[i].Alive == kFalse) {
            slot = i;
        }
    }
    if (slot < 0) {
        if (lastPoint + 1 >= kMaxPoints) {
            return -1;
        }
        slot = scene.Points.append();
    }
    ScenePoint& p = scene.Points[slot];
    p.X = scene.CursorX;
    p.Y = scene.CursorY;
    p.Alive = kTrue;
    return slot;
}

// A link from the chain's open end to ClickedPoint, in the first dead slot or a new record.
void AddChainLink(Scene& scene) {
    int slot = -1;
    const int lastLink = scene.LastLink();
    for (int i = 0; i <= lastLink && slot < 0; ++i) {
        if (scene.Links[i].Alive == kFalse) {
            slot = i;
        }
    }
    if (slot < 0) {
        slot = scene.Links.append();
    }
    SceneLink& link = scene.Links[slot];
    link.P1 = static_cast<std::int16_t>(scene.HeldPoint);
    link.P2 = static_cast<std::int16_t>(scene.ClickedPoint);
    link.Alive = kTrue;
}

bool LinkExists(const Scene& scene, int a, int b) {
    for (const SceneLink& link : scene.Links) {
        if ((link.P1 == a && link.P2 == b) || (link.P1 == b && link.P2 == a)) {
            return true;
        }
    }
    return false;
}

void DeletePointWithLinks(Scene& scene, int point) {
    scene.Points[point].Alive = kFalse;
    for (SceneLink& link : scene.Links) {
        if (link.P1 == point || link.P2 == point) {
            link.Alive = kFalse;
        }
    }
    scene.HotPoint = -1;
}

struct PressOutcome {
    bool compactAndRedraw = true;
    bool beep = false;
};

PressOutcome PointModePress(Scene& scene, int button, int modifiers) {
    PressOutcome outcome;
    const bool hot = IsLivePoint(scene, scene.HotPoint);
    if (IsTrue(scene.Holding) && !ChainOpen(scene)) {
        scene.Holding = kFalse;
    }
    const bool holding = IsTrue(scene.Holding);
    if (button == kLeftButton &&
        (modifiers & (kShiftModifier | kCtrlModifier | kAltModifier)) != 0) {
        if (!holding && hot) {
            Bool16& selected = scene.Points[scene.HotPoint].Selected;
            selected = selected == kFalse ? kTrue : kFalse;
            SelectLine(scene);
        }
    } else if (button == kLeftButton && !holding) {
        const int start = hot ? scene.HotPoint : AddPointAtCursor(scene);
        if (start >= 0) {
            scene.HeldPoint = start;
            scene.Holding = kTrue;
        } else {
            outcome.beep = true;
        }
    } else if (button == kLeftButton && !hot) {
        const int added = AddPointAtCursor(scene);
        if (added >= 0) {
            scene.ClickedPoint = added;
            AddChainLink(scene);
            scene.HeldPoint = scene.ClickedPoint;
        } else {
            outcome.beep = true;
        }
    } else if (button == kLeftButton) {
        scene.ClickedPoint = scene.HotPoint;
        if (LinkExists(scene, scene.HeldPoint, scene.ClickedPoint)) {
            outcome.beep = true;
        } else if (scene.HeldPoint == scene.ClickedPoint) {
            // The band last drawn stays on screen until the next redraw.
            scene.Holding = kFalse;
            outcome.compactAndRedraw = false;
        } else {
            AddChainLink(scene);
            scene.HeldPoint = scene.ClickedPoint;
        }
    } else if (button == kRightButton && holding) {
        scene.Holding = kFalse;
    } else if (button == kRightButton && hot) {
        DeletePointWithLinks(scene, scene.HotPoint);
    }
    return outcome;
}

void LinkModePress(Scene& scene, int button) {
    const bool hot = IsLiveLink(scene, scene.HotLink);
    if (button == kLeftButton) {
        scene.SelectedLink = hot ? scene.HotLink : -1;
    } else if (button == kRightButton) {
        if (hot) {
            SceneLink& link = scene.Links[scene.HotLink];
            if (!IsLiveLink(scene, scene.SelectedLink)) {
                link.Alive = kFalse;
                scene.HotLink = -1;
            } else {
                link.IsMuscle = kFalse;
            }
        }
        scene.SelectedLink = -1;
    }
}

} // namespace

PointerMoveResult PointerMoved(Scene& scene, float x, float y) {
    PointerMoveResult result;
    scene.CursorX = SnapToCell(x);
    scene.CursorY = SnapToCell(y);
    scene.DragTargetX = static_cast<float>(static_cast<double>(x) + 0.5);
    scene.DragTargetY = static_cast<float>(static_cast<double>(y) + 0.5);

    if (!IsTrue(scene.Editing)) {
        scene.HotPoint = FindHotPoint(scene, x, y, true);
        return result;
    }

    const int previousHot = scene.HotPoint;
    scene.HotPoint = FindHotPoint(scene, scene.CursorX, scene.CursorY, false);
    if (scene.EditMode == kPointMode) {
        result.shape = scene.HotPoint == -1 ? PointerShape::Crosshair : PointerShape::Custom;
    }
    result.redraw = scene.HotPoint != previousHot;
    if (ChainOpen(scene)) {
        const ScenePoint& end = scene.Points[scene.HeldPoint];
        result.band = {true, end.X, end.Y, scene.CursorX, scene.CursorY};
    }

    if (scene.EditMode == kLinkMode) {
        scene.HotLink = FindHotLink(scene, scene.DragTargetX, scene.DragTargetY);
        result.shape = scene.HotLink == -1 ? PointerShape::Crosshair : PointerShape::Custom;
        // The redraw that follows shows the persistent image and so erases the band.
        result.redraw = true;
        result.band.visible = false;
    }
    return result;
}

PressResult PointerPressed(Scene& scene, int button, int modifiers) {
    PressResult result;
    if (!IsTrue(scene.Editing)) {
        if (IsLivePoint(scene, scene.HotPoint)) {
            scene.HeldPoint = scene.HotPoint;
            scene.Holding = kTrue;
        }
        return result;
    }

    PressOutcome outcome;
    if (scene.EditMode == kPointMode) {
        outcome = PointModePress(scene, button, modifiers);
    } else if (scene.EditMode == kLinkMode) {
        LinkModePress(scene, button);
    } else if (scene.EditMode == kPolygonMode && button == kLeftButton &&
               IsLivePoint(scene, scene.HotPoint)) {
        AppendPolygonCorner(scene, scene.HotPoint);
    }
    if (outcome.compactAndRedraw) {
        RedBazaClear(scene);
    }
    result.redraw = outcome.compactAndRedraw;
    result.beep = outcome.beep;
    return result;
}

void PointerReleased(Scene& scene) {
    if (!IsTrue(scene.Editing)) {
        scene.Holding = kFalse;
    }
}

void PointerDoubleClicked(Scene& scene) {
    scene.Holding = kFalse;
}
