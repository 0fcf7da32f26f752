/*
 * Checks the mouse tool of the selection mode, from press through drag to End or Cancel. While the
 * button is down the tool changes the scene live, so that the user sees the result. End puts the
 * design back as it was before the press and returns a SelectionEdit, which ApplySelectionEdit
 * then carries out as one change. Cancel puts the design back and leaves no edit. The tests
 * therefore keep a copy of the design from before the press and compare it with the scene before
 * applying anything.
 */
#include "edit/DesignHistory.h"
#include "edit/Pointer.h"
#include "edit/SelectionTool.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Marks = SelectionEdit::Marks;
using Ints = std::vector<int>;

// Points 0..2 in a row on row 10, point 3 far off; links 0-1 and 1-2. Points 0 and 1 are
// marked; the selection mode is on.
Scene ToolScene() {
    Scene scene = EmptyScene();
    AddPoint(scene, 10.5f, 10.5f);
    AddPoint(scene, 12.5f, 10.5f);
    AddPoint(scene, 14.5f, 10.5f);
    AddPoint(scene, 60.5f, 60.5f);
    AddLink(scene, 0, 1);
    AddLink(scene, 1, 2);
    AddMark(scene, 0);
    AddMark(scene, 1);
    scene.editor.EditMode = kSelectMode;
    return scene;
}

// Drag gets no coordinates and works from the pointer held in the scene, so PointerMoved has to
// run first. The same goes for Press below.
SelectionDragResult DragTo(Scene& scene, SelectionTool& tool, float x, float y) {
    PointerMoved(scene, x, y);
    return tool.Drag(scene);
}

bool PressAt(Scene& scene, SelectionTool& tool, float x, float y, int modifiers = 0) {
    PointerMoved(scene, x, y);
    return tool.Press(scene, kLeftButton, modifiers);
}

struct At {
    float x;
    float y;
    bool operator==(const At&) const = default;
};

At PositionOf(const Scene& scene, int point) {
    return {scene.design.Points[point].X, scene.design.Points[point].Y};
}

TEST(SelectionTool, ClicksWithoutADragChangeTheMarks) {
    struct Case {
        const char* name;
        float x;
        float y;
        int modifiers;
        Marks marks;
        Ints marked;
    };
    // Without modifiers a click replaces the marks, even when the point is one of several marked.
    // The first case presses at (12.7, 10.2), off the point's exact place at (12.5, 10.5), and
    // still hits it.
    const Case cases[] = {
        {"on a marked point: only it", 12.7f, 10.2f, 0, Marks::Only, {1}},
        {"on an unmarked point: only it", 14.5f, 10.5f, 0, Marks::Only, {2}},
        {"Shift adds", 14.5f, 10.5f, kShiftModifier, Marks::Add, {0, 1, 2}},
        {"Ctrl toggles", 10.5f, 10.5f, kCtrlModifier, Marks::Toggle, {1}},
        {"on empty space: clear", 40.5f, 40.5f, 0, Marks::Clear, {}},
        {"on empty space with Shift: kept", 40.5f, 40.5f, kShiftModifier, Marks::Keep, {0, 1}},
    };
    for (const Case& c : cases) {
        Scene scene = ToolScene();
        const Design before = scene.design;
        SelectionTool tool;
        PressAt(scene, tool, c.x, c.y, c.modifiers);
        EXPECT_TRUE(tool.Pressed()) << c.name;
        // Moving 0.2 stays in the cell pressed, so this remains a click: no band appears and End
        // reports no move.
        EXPECT_FALSE(DragTo(scene, tool, c.x + 0.2f, c.y).band.visible) << c.name; // same cell
        const SelectionEdit edit = tool.End(scene);
        EXPECT_FALSE(tool.Pressed()) << c.name;
        EXPECT_TRUE(SameDesign(scene.design, before)) << c.name;
        EXPECT_EQ(edit.marks, c.marks) << c.name;
        EXPECT_EQ(edit.move, CellOffset{}) << c.name;
        // Returns whether there was anything to do. Keep without a move is the one case here that
        // changes nothing.
        EXPECT_EQ(ApplySelectionEdit(scene, edit), c.marks != Marks::Keep) << c.name;
        EXPECT_EQ(MarkedPoints(scene.design), c.marked) << c.name;
    }
}

TEST(SelectionTool, ADragFromAMarkedPointMovesTheMarksLiveAndEndsAsOneEdit) {
    Scene scene = ToolScene();
    const Design before = scene.design;
    SelectionTool tool;
    EXPECT_FALSE(PressAt(scene, tool, 12.5f, 10.5f)); // marked already: nothing to show
    EXPECT_TRUE(DragTo(scene, tool, 15.5f, 11.5f).redraw);
    EXPECT_TRUE(tool.Dragging());
    // The pointer went from (12.5, 10.5) to (15.5, 11.5), so both marked points shift by 3 columns
    // and 1 row, while point 2 stays.
    EXPECT_EQ(PositionOf(scene, 0), (At{13.5f, 11.5f}));
    EXPECT_EQ(PositionOf(scene, 1), (At{15.5f, 11.5f}));
    EXPECT_EQ(PositionOf(scene, 2), (At{14.5f, 10.5f}));
    EXPECT_FALSE(DragTo(scene, tool, 15.9f, 11.1f).redraw); // the same cell
    // Far to the left: stopped at the edge, and back in the same drag.
    EXPECT_TRUE(DragTo(scene, tool, -30.f, 11.5f).redraw);
    // Point 0 starts in column 10, so the set can go left by 10 at most, however far the pointer
    // goes.
    EXPECT_EQ(PositionOf(scene, 0), (At{0.5f, 11.5f}));
    // The offset is counted from the press, not from the last position: 13.5 - 12.5 = 1 and 8.5 -
    // 10.5 = -2. Having been stopped at the edge therefore costs nothing.
    DragTo(scene, tool, 13.5f, 8.5f);

    const SelectionEdit edit = tool.End(scene);
    EXPECT_TRUE(SameDesign(scene.design, before));
    EXPECT_EQ(edit.marks, Marks::Keep);
    EXPECT_EQ(edit.move, (CellOffset{1, -2}));
    // Applied to the restored design, the move counts from the original place: point 0 goes from
    // 10.5 to 11.5, not on from where the drag left it.
    EXPECT_TRUE(ApplySelectionEdit(scene, edit));
    EXPECT_EQ(PositionOf(scene, 0), (At{11.5f, 8.5f}));
    EXPECT_EQ(PositionOf(scene, 1), (At{13.5f, 8.5f}));
    EXPECT_EQ(MarkedPoints(scene.design), (Ints{0, 1}));
}

TEST(SelectionTool, APressOnAnUnmarkedPointMarksItAtOnceAndDragsItAlone) {
    Scene scene = ToolScene();
    const Design before = scene.design;
    SelectionTool tool;
    // True here, unlike a press on a marked point, because the marks on screen change at once.
    EXPECT_TRUE(PressAt(scene, tool, 14.5f, 10.5f));
    EXPECT_EQ(MarkedPoints(scene.design), (Ints{2}));
    DragTo(scene, tool, 14.5f, 12.5f);
    EXPECT_EQ(PositionOf(scene, 2), (At{14.5f, 12.5f}));
    const SelectionEdit edit = tool.End(scene);
    EXPECT_TRUE(SameDesign(scene.design, before));
    // The edit carries the new mark along with the move, since applying it starts from the old
    // marks, 0 and 1.
    EXPECT_EQ(edit.marks, Marks::Only);
    EXPECT_EQ(edit.point, 2);
    ApplySelectionEdit(scene, edit);
    EXPECT_EQ(MarkedPoints(scene.design), (Ints{2}));
    EXPECT_EQ(PositionOf(scene, 2), (At{14.5f, 12.5f}));
    EXPECT_EQ(PositionOf(scene, 1), (At{12.5f, 10.5f}));

    // Ctrl unmarks the point pressed: the drag then moves nothing.
    Scene toggled = ToolScene();
    // Point 0 is still marked, but the point pressed no longer is, so the drag has nothing to hold
    // and leaves point 0 in place too.
    PressAt(toggled, tool, 12.5f, 10.5f, kCtrlModifier);
    EXPECT_FALSE(DragTo(toggled, tool, 20.5f, 20.5f).redraw);
    EXPECT_EQ(PositionOf(toggled, 0), (At{10.5f, 10.5f}));
    EXPECT_EQ(tool.End(toggled).move, CellOffset{});
}

TEST(SelectionTool, ABandMarksWhatItSpans) {
    struct Case {
        const char* name;
        int modifiers;
        Ints marked;
    };
    const Case cases[] = {
        {"replaces the marks", 0, {1, 2}},
        {"Shift adds", kShiftModifier, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Scene scene = ToolScene();
        const Design before = scene.design;
        SelectionTool tool;
        PressAt(scene, tool, 16.2f, 13.7f, c.modifiers);
        const SelectionDragResult drag = DragTo(scene, tool, 11.9f, 8.f);
        EXPECT_TRUE(drag.band.visible) << c.name;
        // Both corners snap to the centres of their cells, 16.2 to 16.5 and 8.0 to 8.5, and stay
        // in the order press, then pointer. The band covers columns 11..16 and rows 8..13, which
        // takes in points 1 and 2 but not point 0 in column 10.
        EXPECT_EQ(drag.band, (SelectionBand{true, 16.5f, 13.5f, 11.5f, 8.5f})) << c.name;
        const SelectionEdit edit = tool.End(scene);
        EXPECT_TRUE(SameDesign(scene.design, before)) << c.name;
        EXPECT_EQ(edit.marks, Marks::Box) << c.name;
        EXPECT_TRUE(ApplySelectionEdit(scene, edit)) << c.name;
        EXPECT_EQ(MarkedPoints(scene.design), c.marked) << c.name;
        // Link 1 joins points 1 and 2, which end up marked in both cases.
        EXPECT_EQ(scene.design.Links[1].Selected, kTrue) << c.name;
    }
}

TEST(SelectionTool, CancelPutsEverythingBack) {
    Scene scene = ToolScene();
    const Design before = scene.design;
    SelectionTool tool;
    // Nothing is pressed yet, so there is nothing to cancel.
    EXPECT_FALSE(tool.Cancel(scene));
    PressAt(scene, tool, 14.5f, 10.5f); // marks point 2 alone
    DragTo(scene, tool, 30.5f, 30.5f);
    EXPECT_TRUE(tool.Cancel(scene));
    EXPECT_TRUE(SameDesign(scene.design, before));
    EXPECT_FALSE(tool.Pressed());
    // After a cancel, a late End yields the empty edit, so the release of the button changes
    // nothing.
    EXPECT_EQ(tool.End(scene), SelectionEdit{});

    PressAt(scene, tool, 40.5f, 40.5f);
    EXPECT_TRUE(DragTo(scene, tool, 50.5f, 50.5f).band.visible);
    EXPECT_TRUE(tool.Cancel(scene));
    // The pointer may go on moving after a cancel; that must not bring the band back.
    EXPECT_FALSE(DragTo(scene, tool, 55.5f, 55.5f).band.visible);
    EXPECT_TRUE(SameDesign(scene.design, before));
}

TEST(SelectionTool, OnlyALeftPressInTheSelectionModeStartsAnything) {
    Scene scene = ToolScene();
    SelectionTool tool;
    PointerMoved(scene, 14.5f, 10.5f);
    EXPECT_FALSE(tool.Press(scene, kRightButton, 0));
    scene.editor.EditMode = kPointMode;
    EXPECT_FALSE(tool.Press(scene, kLeftButton, 0));
    EXPECT_FALSE(tool.Pressed());

    // The pointer's own press adds and compacts nothing in the selection mode.
    scene.editor.EditMode = kSelectMode;
    // A dead point that compacting would remove. The copy below is taken with it in place, so the
    // comparison at the end fails if a press cleans it up.
    scene.design.Points[3].Alive = kFalse;
    const Design before = scene.design;
    for (int button : {kLeftButton, kRightButton}) {
        PointerMoved(scene, 40.5f, 40.5f);
        const PressResult result = PointerPressed(scene, button, 0);
        EXPECT_FALSE(result.redraw);
        EXPECT_FALSE(result.beep);
        PointerMoved(scene, 14.5f, 10.5f);
        PointerPressed(scene, button, kShiftModifier);
    }
    EXPECT_TRUE(SameDesign(scene.design, before));
    EXPECT_EQ(scene.editor.Holding, kFalse);
}

} // namespace
