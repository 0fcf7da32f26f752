/*
 * Turns one left-button press, drag and release into a single SelectionEdit, previewing it on the
 * scene meanwhile. Press saves the marks and the marked points' positions and applies the mark
 * change at once; Drag shows the move or the selection band. End builds the edit and then puts the
 * scene back as it was at the press, so ApplySelectionEdit can carry out the whole edit from there
 * in one go. Cancel puts the scene back without an edit.
 */
#include "SelectionTool.h"

#include "EditModes.h"
#include "Pointer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The cursor's cell, held within a range that converts safely.
int CellOf(float v) {
    // Floors rather than truncates, so -0.3 lies in cell -1 and 0.3 in cell 0.
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(v)), -1e6, 1e6));
}

} // namespace

bool ApplySelectionEdit(Scene& scene, const SelectionEdit& edit) {
    using Marks = SelectionEdit::Marks;
    switch (edit.marks) {
    case Marks::Keep:
        break;
    case Marks::Only:
        MarkOnly(scene, edit.point);
        break;
    case Marks::Add:
        AddMark(scene, edit.point);
        break;
    case Marks::Toggle:
        ToggleMark(scene, edit.point);
        break;
    case Marks::Clear:
        ClearMarks(scene);
        break;
    case Marks::Box:
        MarkInBox(scene, edit.box.x0, edit.box.y0, edit.box.x1, edit.box.y1, edit.add);
        break;
    }
    // The marks are settled first because the move acts on whatever is marked by then.
    const bool moved = !(edit.move == CellOffset{}) && MoveMarked(scene, edit.move);
    return edit.marks != Marks::Keep || moved;
}

// The result tells whether marks were applied, not whether the press was taken: a press on empty
// space returns false yet starts a band.
bool SelectionTool::Press(Scene& scene, int button, int modifiers) {
    if (pressed_ || scene.Editing != kTrue || scene.editor.EditMode != kSelectMode ||
        button != kLeftButton) {
        return false;
    }
    pressed_ = true;
    dragging_ = false;
    shown_ = {};
    startX_ = cursorX_ = scene.editor.CursorX;
    startY_ = cursorY_ = scene.editor.CursorY;
    add_ = (modifiers & (kShiftModifier | kCtrlModifier)) != 0;
    onPoint_ = IsLivePoint(scene.design, scene.editor.HotPoint);
    pressEdit_ = {};
    held_.clear();
    if (!onPoint_) {
        return false;
    }

    // Saved before the edit below touches them; the links' flags too, as the marking functions
    // also call SelectLine.
    pointMarks_.clear();
    for (const ScenePoint& p : scene.design.Points) {
        pointMarks_.push_back(p.Selected);
    }
    linkMarks_.clear();
    for (const SceneLink& link : scene.design.Links) {
        linkMarks_.push_back(link.Selected);
    }
    using Marks = SelectionEdit::Marks;
    const int point = scene.editor.HotPoint;
    pressEdit_.point = point;
    if ((modifiers & kShiftModifier) != 0) {
        pressEdit_.marks = Marks::Add;
    } else if ((modifiers & kCtrlModifier) != 0) {
        pressEdit_.marks = Marks::Toggle;
    } else if (scene.design.Points[point].Selected != kTrue) {
        // A plain press on a marked point keeps all marks, so that the group can be dragged; End
        // narrows them to this point if no drag follows.
        pressEdit_.marks = Marks::Only;
    }
    ApplySelectionEdit(scene, pressEdit_);
    // Only a drag from a marked point moves the marks (not one that Ctrl has just unmarked).
    if (scene.design.Points[point].Selected == kTrue) {
        for (int i : MarkedPoints(scene.design)) {
            held_.push_back({i, scene.design.Points[i].X, scene.design.Points[i].Y});
        }
    }
    return pressEdit_.marks != Marks::Keep;
}

SelectionDragResult SelectionTool::Drag(Scene& scene) {
    SelectionDragResult result;
    if (!pressed_) {
        return result;
    }
    cursorX_ = scene.editor.CursorX;
    cursorY_ = scene.editor.CursorY;
    const CellOffset wanted{CellOf(cursorX_) - CellOf(startX_), CellOf(cursorY_) - CellOf(startY_)};
    // Once the cursor has left its starting cell this stays a drag, so coming back ends in a zero
    // move and not in a click.
    dragging_ = dragging_ || !(wanted == CellOffset{});
    if (!dragging_) {
        return result;
    }
    if (!onPoint_) {
        result.band = {true, startX_, startY_, cursorX_, cursorY_};
        return result;
    }
    if (held_.empty()) {
        return result;
    }
    // Limited from where the points were at the press, as the move at the end will be.
    for (const Held& h : held_) {
        if (!scene.design.Points.contains(h.point)) {
            return result; // the design was replaced under the drag; the window cancels it
        }
        // Offsets count from the press, so earlier preview steps must go first: dragging 2 cells
        // and then to 3 would otherwise move the points by 5.
        scene.design.Points[h.point].X = h.x;
        scene.design.Points[h.point].Y = h.y;
    }
    const CellOffset offset = LimitMarkedMove(scene.design, wanted);
    MoveMarked(scene, offset);
    result.redraw = !(offset == shown_);
    shown_ = offset;
    return result;
}

SelectionEdit SelectionTool::End(Scene& scene) {
    if (!pressed_) {
        return {};
    }
    using Marks = SelectionEdit::Marks;
    SelectionEdit edit = pressEdit_;
    if (onPoint_ && !dragging_ && edit.marks == Marks::Keep) {
        edit.marks = Marks::Only;
    } else if (onPoint_) {
        // The offset last shown is already limited, and it may accompany a mark change from the
        // press.
        edit.move = shown_;
    } else if (dragging_) {
        edit.marks = Marks::Box;
        edit.box = {false, startX_, startY_, cursorX_, cursorY_};
        edit.add = add_;
    } else if (!add_) {
        edit.marks = Marks::Clear;
    }
    // Comes last because it resets the state the edit was built from.
    TakeBack(scene);
    return edit;
}

bool SelectionTool::Cancel(Scene& scene) {
    if (!pressed_) {
        return false;
    }
    TakeBack(scene);
    return true;
}

void SelectionTool::TakeBack(Scene& scene) {
    // Indices are checked: the design may have been replaced while the button was down.
    for (const Held& h : held_) {
        if (scene.design.Points.contains(h.point)) {
            scene.design.Points[h.point].X = h.x;
            scene.design.Points[h.point].Y = h.y;
        }
    }
    // After a press on empty space the saved marks may stem from an earlier press, so they are
    // restored only for a press on a point.
    if (onPoint_ && static_cast<int>(pointMarks_.size()) == scene.design.Points.count() &&
        static_cast<int>(linkMarks_.size()) == scene.design.Links.count()) {
        for (int i = 0; i < scene.design.Points.count(); ++i) {
            scene.design.Points[i].Selected = pointMarks_[static_cast<std::size_t>(i)];
        }
        for (int j = 0; j < scene.design.Links.count(); ++j) {
            scene.design.Links[j].Selected = linkMarks_[static_cast<std::size_t>(j)];
        }
    }
    pressed_ = false;
    dragging_ = false;
    onPoint_ = false;
    shown_ = {};
    held_.clear();
}
