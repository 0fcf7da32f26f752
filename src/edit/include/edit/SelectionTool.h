#pragma once

// The selection tool's pointer handling in kSelectMode, beside Pointer.h: PointerMoved still
// keeps the cursor and HotPoint up to date (and PointerPressed does nothing in this mode), and
// the tool acts on them.
//
// A left press on a point marks it at once (only it; Shift adds it, Ctrl toggles it; a point
// already marked keeps the marks as they are, so that they can be dragged together), and a drag
// from there moves every marked point by whole cells, live, within the cells. A left press on
// empty space starts a band, which marks what it spans when released (Shift or Ctrl adds to the
// marks). A click without a drag on a marked point marks only it; on empty space it clears the
// marks (with Shift or Ctrl it keeps them). Esc (Cancel) puts everything back as it was before
// the press.
//
// What the tool shows during the drag is live in the scene, outside the undo history; End takes
// it all back and says what the drag does, which the window then applies as one step:
//   press:   tool.Press(scene, button, modifiers)            -> redraw
//   move:    PointerMoved(...); tool.Drag(scene)              -> redraw, then the band
//   release: edit = tool.End(scene);
//            document.Edit([&] { ApplySelectionEdit(scene, edit); });   -> redraw
//   Esc:     tool.Cancel(scene)                               -> redraw
// Anything that replaces the design while the button is down (undo, a load) cancels the drag
// first, so that what it showed is taken back from the design it was shown on.

#include "Selection.h"
#include "scene/Scene.h"

#include <cstdint>
#include <vector>

// The band is drawn on the screen only, as the chain's rubber band (Pointer.h): show the
// persistent image, switch persistent drawing off, draw the rectangle's four sides from
// (x0, y0) to (x1, y1) in kSelectionBandColor with the current pen width, switch it on again.
inline constexpr std::uint32_t kSelectionBandColor = 0xFF0000; // blue, 0x00BBGGRR

// Corners at the centres of the cells where the drag started and where the cursor is; the
// points on its edges are inside.
struct SelectionBand {
    bool visible = false;
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    bool operator==(const SelectionBand&) const = default;
};

// After a drag's move: call Draw when `redraw`, then draw `band` when it is visible.
struct SelectionDragResult {
    bool redraw = false;
    SelectionBand band;
};

// What a press and its drag do to the design, applied in one go.
struct SelectionEdit {
    enum class Marks : std::uint8_t {
        Keep,   // the marks stay
        Only,   // MarkOnly(point)
        Add,    // AddMark(point)
        Toggle, // ToggleMark(point)
        Clear,  // ClearMarks
        Box,    // MarkInBox(box, add)
    };
    Marks marks = Marks::Keep;
    int point = -1;
    SelectionBand box; // for Marks::Box; visible is not read
    bool add = false;  // for Marks::Box
    // Then the marked points move by this, already limited to the cells.
    CellOffset move;
    bool operator==(const SelectionEdit&) const = default;
};

// Applies the edit (marks first, then the move); true when the window should redraw, which is
// whenever there was something to apply.
bool ApplySelectionEdit(Scene& scene, const SelectionEdit& edit);

class SelectionTool {
  public:
    // A press; only a left press in the editor's kSelectMode starts anything (then true: the
    // window redraws, for the marks may show at once). A press while a drag goes on ends
    // nothing and starts nothing.
    bool Press(Scene& scene, int button, int modifiers);

    // A move while the button is down, after PointerMoved: the band's corner follows the cursor,
    // or the marked points follow it by whole cells. The drag starts when the cursor first
    // leaves the press's cell.
    SelectionDragResult Drag(Scene& scene);

    // The release: takes back what the drag showed live, so that the scene is as it was before
    // the press, and says what the press and drag do. Marks::Keep and no move when there was
    // no press.
    SelectionEdit End(Scene& scene);

    // Esc: takes back what the drag showed, forgets the press; true when there was one.
    bool Cancel(Scene& scene);

    // Between a press and its End or Cancel.
    bool Pressed() const { return pressed_; }
    // The press has moved off its cell.
    bool Dragging() const { return dragging_; }

  private:
    struct Held {
        int point;
        float x;
        float y;
    };

    void TakeBack(Scene& scene);

    bool pressed_ = false;
    bool dragging_ = false;
    bool onPoint_ = false;
    bool add_ = false; // Shift or Ctrl held at the press
    float startX_ = 0; // the press's snapped cursor
    float startY_ = 0;
    float cursorX_ = 0; // the drag's last snapped cursor
    float cursorY_ = 0;
    SelectionEdit pressEdit_; // what the press did to the marks
    CellOffset shown_;        // the live move
    // The design's marks before the press and the marked points' positions after it, to
    // take back exactly what was shown.
    std::vector<Bool16> pointMarks_;
    std::vector<Bool16> linkMarks_;
    std::vector<Held> held_;
};
