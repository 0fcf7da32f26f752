/*
 * Drives the menu commands that change the edit mode, then the rule that ties a link's selection
 * to its two end points. Command sequences run through RunCommand on a Scene and a ModeMarks,
 * which the handlers update together, so the tests compare the mode and the menu and button marks
 * side by side. The later tests set fields on a small grid scene directly, call one handler or a
 * series of presses, and check both what changed and what had to stay as it was.
 */
#include "edit/EditModes.h"
#include "edit/Pointer.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares the six marks one by one. A mark added to ModeMarks must be added here too, or the
// sequence table will not notice when it is wrong.
bool operator==(const ModeMarks& a, const ModeMarks& b) {
    return a.pointItemChecked == b.pointItemChecked && a.linkItemChecked == b.linkItemChecked &&
           a.polygonItemChecked == b.polygonItemChecked && a.button5Pressed == b.button5Pressed &&
           a.button6Pressed == b.button6Pressed && a.selectionItemChecked == b.selectionItemChecked;
}

// Gives each handler a value, so that a sequence of menu choices can be written as data in the
// table.
enum class Command { Point, Link, Polygon, DeletePolygon, Selection };

// Hides the handlers' different parameters: ChooseSelection takes just the marks, as it does not
// touch the scene. There is no default case, so an enumerator without a case of its own would fall
// through the switch and do nothing.
void RunCommand(Command command, Scene& scene, ModeMarks& marks) {
    switch (command) {
    case Command::Point:
        return ChoosePointMode(scene, marks);
    case Command::Link:
        return ChooseLinkMode(scene, marks);
    case Command::Polygon:
        return TogglePolygonMode(scene, marks);
    case Command::DeletePolygon:
        return DeletePolygon(scene, marks);
    case Command::Selection:
        return ChooseSelection(marks);
    }
}

TEST(EditModes, CommandSequences) {
    // Marks: point item, link item, polygon item, button 5, button 6, selection item.
    struct Case {
        const char* name;
        // An empty list checks the state straight after EmptyScene and InitialModeMarks.
        std::vector<Command> commands;
        std::uint8_t mode;
        ModeMarks marks;
    };
    using C = Command;
    // The point item goes with button 5 and the link item with button 6, while polygon mode lights
    // neither button. Choosing the polygon item twice from the start goes point, polygon, point
    // and ends with the start-up marks.
    const Case cases[] = {
        {"start-up", {}, kPointMode, {true, false, false, true, false, false}},
        {"link mode", {C::Link}, kLinkMode, {false, true, false, false, true, false}},
        {"back to point mode",
         {C::Link, C::Point},
         kPointMode,
         {true, false, false, true, false, false}},
        {"polygon mode",
         {C::Link, C::Polygon},
         kPolygonMode,
         {false, false, true, false, false, false}},
        {"polygon mode off",
         {C::Polygon, C::Polygon},
         kPointMode,
         {true, false, false, true, false, false}},
        // The polygon tick follows the mode, so that the next choice of the item enters it.
        {"link mode leaves polygon mode and its tick",
         {C::Polygon, C::Link},
         kLinkMode,
         {false, true, false, false, true, false}},
        {"then the polygon item enters polygon mode again",
         {C::Polygon, C::Link, C::Polygon},
         kPolygonMode,
         {false, false, true, false, false, false}},
        {"point mode leaves it too",
         {C::Polygon, C::Point, C::Polygon},
         kPolygonMode,
         {false, false, true, false, false, false}},
        {"deleting the polygon",
         {C::Polygon, C::DeletePolygon},
         kPointMode,
         {true, false, false, true, false, false}},
        {"selection twice stays ticked",
         {C::Selection, C::Selection},
         kPointMode,
         {true, false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new scene and new marks, so a row that continues an earlier one
        // has to repeat its commands.
        Scene scene = EmptyScene();
        ModeMarks marks = InitialModeMarks();
        for (Command command : c.commands) {
            RunCommand(command, scene, marks);
        }
        EXPECT_EQ(scene.editor.EditMode, c.mode) << c.name;
        // EXPECT_TRUE is needed because gtest's EXPECT_EQ would not find an operator declared in
        // this unnamed namespace. A failure names the case but not the mark that differs.
        EXPECT_TRUE(marks == c.marks) << c.name;
    }
}

TEST(EditModes, ModesLeaveChainChoiceAndPolygonAlone) {
    Scene scene = GridScene(3, 1, 4);
    AddLink(scene, 1, 0);
    // Sets an open chain at point 2, a hot point, a hot link, a chosen link and a two-corner
    // polygon, so that a mode change that reset one of them would show up below.
    scene.editor.Holding = kTrue;
    scene.editor.HeldPoint = 2;
    scene.editor.HotPoint = 1;
    scene.editor.HotLink = 0;
    scene.editor.SelectedLink = 0;
    scene.design.PolygonVertices = {0, 1};
    scene.design.PolygonCount = 2;
    scene.design.PolygonShown = kTrue;
    ModeMarks marks = InitialModeMarks();
    // Passes through all three modes, and leaves polygon mode both by choosing another mode and by
    // toggling it off.
    for (Command command :
         {Command::Link, Command::Polygon, Command::Point, Command::Polygon, Command::Polygon}) {
        RunCommand(command, scene, marks);
    }
    EXPECT_EQ(scene.editor.Holding, kTrue);
    EXPECT_EQ(scene.editor.HeldPoint, 2);
    EXPECT_EQ(scene.editor.HotPoint, 1);
    EXPECT_EQ(scene.editor.HotLink, 0);
    EXPECT_EQ(scene.editor.SelectedLink, 0);
    EXPECT_EQ(scene.design.PolygonCount, 2);
    EXPECT_EQ(scene.design.PolygonShown, kTrue);

    DeletePolygon(scene, marks);
    // The vector still has one entry although the count is 0, so PolygonCount, not the vector's
    // size, tells how many corners there are.
    EXPECT_EQ(scene.design.PolygonVertices, std::vector<int>{0});
    EXPECT_EQ(scene.design.PolygonCount, 0);
    EXPECT_EQ(scene.design.PolygonShown, kFalse);
    EXPECT_EQ(scene.editor.Holding, kTrue);
}

TEST(EditModes, EditMenuItemsOnlyInTheEditor) {
    Scene scene = EmptyScene();
    EXPECT_TRUE(EditMenuItemsEnabled(scene));
    scene.Editing = kFalse;
    EXPECT_FALSE(EditMenuItemsEnabled(scene));
}

// Points 0, 1, 2; links 0 (1, 0), 1 (2, 1), 2 (2, 7) naming no point.
Scene SelectionFixture() {
    Scene scene = GridScene(3, 1, 4);
    AddLink(scene, 1, 0);
    AddLink(scene, 2, 1);
    AddLink(scene, 2, 7);
    return scene;
}

TEST(SelectLine, LinkSelectedExactlyWhenBothEndsAre) {
    Scene scene = SelectionFixture();
    scene.design.Points[0].Selected = kTrue;
    scene.design.Points[1].Selected = kTrue;
    // Point 2 is an end of link 1 (2, 1), so this value decides that link 1 stays unselected
    // although point 1 counts.
    scene.design.Points[2].Selected = 1; // non-zero but not true: does not count
    // Starts selected to show that SelectLine also clears a link, here one whose end 7 names no
    // point.
    scene.design.Links[2].Selected = kTrue;
    SelectLine(scene);
    EXPECT_EQ(scene.design.Links[0].Selected, kTrue);
    EXPECT_EQ(scene.design.Links[1].Selected, kFalse);
    EXPECT_EQ(scene.design.Links[2].Selected, kFalse);
}

TEST(SelectLine, ModifierClicksToggleEndpointsAndTheirLinks) {
    Scene scene = SelectionFixture();
    auto toggle = [&scene](int point) {
        // PointerPressed works on the hot point already stored in the scene, so setting it
        // replaces a pointer move.
        scene.editor.HotPoint = point;
        PointerPressed(scene, kLeftButton, kShiftModifier);
    };
    toggle(0);
    toggle(1);
    EXPECT_EQ(scene.design.Links[0].Selected, kTrue);
    toggle(1);
    EXPECT_EQ(scene.design.Points[1].Selected, kFalse);
    EXPECT_EQ(scene.design.Links[0].Selected, kFalse);
    toggle(1);
    EXPECT_EQ(scene.design.Links[0].Selected, kTrue);

    // A link drawn between selected points stays unselected until the next toggle.
    toggle(2);
    // With no modifier the first press opens a chain at point 0 and the second draws a link from
    // there to point 2.
    scene.editor.HotPoint = 0;
    PointerPressed(scene, kLeftButton, 0);
    scene.editor.HotPoint = 2;
    PointerPressed(scene, kLeftButton, 0);
    const int drawn = scene.design.LastLink();
    EXPECT_EQ(scene.design.Links[drawn].P1, 0);
    EXPECT_EQ(scene.design.Links[drawn].Selected, kFalse);
    // The chain has to be closed first, because a modifier click does not toggle points while one
    // is open.
    PointerDoubleClicked(scene);
    // Two toggles leave point 1 as it was, but each one works out the links' selection again,
    // which picks up the drawn link.
    toggle(1);
    toggle(1);
    EXPECT_EQ(scene.design.Links[drawn].Selected, kTrue);
}

} // namespace
