/*
 * Follows pointer input from a move to its effect on the scene. PointerMoved stores the snapped
 * cursor, the drag target and the hot point or link, and returns what the window should show;
 * PointerPressed then acts on those stored values, so a move has to come before a press unless a
 * test sets the fields itself. The tests check the searches first, then single moves and presses,
 * then whole chains of clicks, and last a random mix of events. In the editor a press edits the
 * design, while in animation it grabs a simulated point.
 */
#include "edit/HotSearch.h"
#include "edit/Pointer.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

// Point indices follow the order of the list, which the expected results rely on.
Scene SceneWithPoints(std::initializer_list<std::pair<float, float>> positions) {
    Scene scene = EmptyScene();
    for (auto [x, y] : positions) {
        AddPoint(scene, x, y);
    }
    return scene;
}

TEST(HotPointSearch, FirstIndexOfTheSmallestDistanceBelowTwo) {
    struct Case {
        const char* name;
        float x, y;
        int expected;
    };
    // Points 0 and 1 are both 1 from (11.5, 10.5); point 2 sits alone.
    const Scene scene = SceneWithPoints({{10.5f, 10.5f}, {12.5f, 10.5f}, {40.5f, 40.5f}});
    // From (12.5, 11.5) point 1 is 1 away and point 0 about 2.24, so the later index wins. The
    // diagonal neighbour is about 1.41 away and counts, while a distance of exactly 2 does not.
    const Case cases[] = {
        {"tie goes to the lower index", 11.5f, 10.5f, 0},
        {"nearer later index wins", 12.5f, 11.5f, 1},
        {"exactly 2 away is not hot", 40.5f, 42.5f, -1},
        {"diagonal neighbour cell is hot", 41.5f, 41.5f, 2},
        {"far from everything", 70.5f, 70.5f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindHotPoint(scene.design.Points, c.x, c.y, false), c.expected) << c.name;
    }
    // With no points the search gives -1.
    EXPECT_EQ(FindHotPoint(EmptyScene().design.Points, 1.5f, 1.5f, false), -1);
}

// A click makes a new point only where no point lies in the surrounding 3 x 3 block of cells.
TEST(HotPointSearch, SnappedCursorFindsThePointFromTheWholeBlock) {
    Scene scene = SceneWithPoints({{20.5f, 30.5f}});
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            // Anywhere inside the cell snaps to its centre.
            PointerMoved(scene, 20.93f + dx, 30.01f + dy);
            // With dx = 1 the pointer at 21.93 snaps to 21.5, one unit from the point. A corner of
            // the block is about 1.41 away, below the limit of 2, but two cells away is exactly 2
            // and so not hot.
            const bool inBlock = std::abs(dx) <= 1 && std::abs(dy) <= 1;
            EXPECT_EQ(scene.editor.HotPoint, inBlock ? 0 : -1) << dx << "," << dy;
        }
    }
}

TEST(HotPointSearch, AnimationUsesTheRawPointerAndSimulatedPositions) {
    Scene scene = SceneWithPoints({{10.5f, 10.5f}});
    scene.Editing = kFalse;
    scene.sim.Points = scene.design.Points;
    // Moves the simulated point away from the design point, so that the result tells which of the
    // two positions was searched.
    scene.sim.Points[0].PosX = 50;
    scene.sim.Points[0].PosY = 50;
    PointerMoved(scene, 51.9f, 50);
    EXPECT_EQ(scene.editor.HotPoint, 0);
    PointerMoved(scene, 52, 50);
    EXPECT_EQ(scene.editor.HotPoint, -1);
    // This is where the design point lies, but the simulated one is at (50, 50), so nothing is
    // hot.
    PointerMoved(scene, 10.5f, 10.5f);
    EXPECT_EQ(scene.editor.HotPoint, -1);
    // The drag target is the unsnapped pointer plus 0.5, here 10.5 + 0.5.
    EXPECT_EQ(scene.sim.DragTargetX, 11.0f);
    EXPECT_EQ(scene.editor.CursorX, 10.5f);
}

TEST(HotLinkSearch, HandlesAreShiftedByTheLinkIndex) {
    // Links 0 and 1 share the midpoint (20.5, 20.5); link 1's handle is shifted by sin(1/3).
    Scene scene = SceneWithPoints({{10.5f, 20.5f}, {30.5f, 20.5f}, {20.5f, 10.5f}, {20.5f, 30.5f}});
    AddLink(scene, 0, 1);
    AddLink(scene, 2, 3);
    // About 0.327, added to both x and y. Without it the handles of two crossing links with the
    // same midpoint would coincide and the second could not be picked.
    const float shift = static_cast<float>(std::sin(1.0 / 3));
    EXPECT_EQ(FindHotLink(scene.design, 20.5f, 20.5f), 0);
    EXPECT_EQ(FindHotLink(scene.design, 20.5f + shift, 20.5f + shift), 1);
    // This is 1.49 from link 0's handle and the next probe is 1.6, so the reach of a handle ends
    // between the two.
    EXPECT_EQ(FindHotLink(scene.design, 20.5f, 19.01f), 0);
    EXPECT_EQ(FindHotLink(scene.design, 20.5f, 18.9f), -1);

    // The drag target is the pointer plus 0.5, so the handle is hit from half a unit up-left.
    scene.editor.EditMode = kLinkMode;
    PointerMoved(scene, 20.0f + shift, 20.0f + shift);
    EXPECT_EQ(scene.editor.HotLink, 1);
}

TEST(HotLinkSearch, SkipsLinksThatNameNoPoint) {
    Scene scene = SceneWithPoints({{10.5f, 10.5f}, {12.5f, 10.5f}});
    // The scene has just points 0 and 1, so an end of 5 gives this link no midpoint. It is passed
    // over but still counts as index 0, and the link behind it is found as 1.
    AddLink(scene, 0, 5);
    AddLink(scene, 1, 0);
    EXPECT_EQ(FindHotLink(scene.design, 11.5f, 10.5f), 1);
}

TEST(PointerMoved, WhatTheWindowIsAskedToDo) {
    Scene scene = SceneWithPoints({{10.5f, 10.5f}, {20.5f, 10.5f}});
    AddLink(scene, 1, 0);

    // Snaps to (10.5, 10.5), right on point 0. The next move stays in the same cell, so the hot
    // point does not change and no redraw is needed.
    PointerMoveResult r = PointerMoved(scene, 10.2f, 10.9f);
    EXPECT_TRUE(r.redraw); // the hot point appeared
    EXPECT_EQ(r.shape, PointerShape::Custom);
    EXPECT_FALSE(r.band.visible);
    r = PointerMoved(scene, 10.7f, 10.1f);
    EXPECT_FALSE(r.redraw); // same hot point
    // Leaving the point also redraws, since its highlight has to go.
    r = PointerMoved(scene, 50.3f, 60.6f);
    EXPECT_TRUE(r.redraw);
    EXPECT_EQ(r.shape, PointerShape::Crosshair);

    // Opens a chain at point 1. The band then runs from that point to the snapped cursor, not to
    // the raw pointer at (51.3, 60.6).
    scene.editor.Holding = kTrue;
    scene.editor.HeldPoint = 1;
    r = PointerMoved(scene, 51.3f, 60.6f);
    ASSERT_TRUE(r.band.visible);
    EXPECT_EQ(r.band.fromX, 20.5f);
    EXPECT_EQ(r.band.fromY, 10.5f);
    EXPECT_EQ(r.band.toX, 51.5f);
    EXPECT_EQ(r.band.toY, 60.5f);

    scene.editor.EditMode = kLinkMode; // every move redraws, which leaves no band on screen
    r = PointerMoved(scene, 51.3f, 60.6f);
    EXPECT_TRUE(r.redraw);
    EXPECT_FALSE(r.band.visible);
    EXPECT_EQ(r.shape, PointerShape::Crosshair);
    // Adding 0.5 gives (15.5, 10.5), the midpoint of link 0, whose handle has no shift because
    // sin(0) is 0.
    r = PointerMoved(scene, 15.0f, 10.0f);
    EXPECT_EQ(scene.editor.HotLink, 0);
    EXPECT_EQ(r.shape, PointerShape::Custom);

    scene.editor.EditMode = kPolygonMode;
    r = PointerMoved(scene, 10.5f, 10.5f);
    EXPECT_EQ(r.shape, PointerShape::Unchanged);
    // The pointer is now well away from the handle, so this 0 is left over from link mode. Code
    // that reads HotLink in another mode gets an old value.
    EXPECT_EQ(scene.editor.HotLink, 0); // only link mode recomputes it

    scene.Editing = kFalse;
    // The editor's chain is still open here, yet animation shows no band for it.
    r = PointerMoved(scene, 80, 80);
    EXPECT_FALSE(r.redraw);
    EXPECT_FALSE(r.band.visible);
    EXPECT_EQ(r.shape, PointerShape::Unchanged);
}

TEST(PointerMoved, SnapsTowardZero) {
    Scene scene = EmptyScene();
    // The fraction is dropped before 0.5 is added: -0.75 becomes 0 and then 0.5, where rounding
    // down would give -0.5. The pointer range from -1 to 1 therefore falls into a single cell two
    // units wide.
    PointerMoved(scene, -0.75f, 0.7f);
    EXPECT_EQ(scene.editor.CursorX, 0.5f);
    EXPECT_EQ(scene.editor.CursorY, 0.5f);
    EXPECT_EQ(scene.sim.DragTargetX, -0.25f);
    // Here -1.2 becomes -1 and then -0.5.
    PointerMoved(scene, -1.2f, 129.99f);
    EXPECT_EQ(scene.editor.CursorX, -0.5f);
    EXPECT_EQ(scene.editor.CursorY, 129.5f);
}

// Points 0 (10.5, 10.5), 1 (20.5, 10.5), 2 (30.5, 10.5); link 0 joins 1 and 0. New points go
// to the cursor (50.5, 50.5).
Scene PressFixture() {
    Scene scene = SceneWithPoints({{10.5f, 10.5f}, {20.5f, 10.5f}, {30.5f, 10.5f}});
    AddLink(scene, 1, 0);
    scene.editor.CursorX = 50.5f;
    scene.editor.CursorY = 50.5f;
    return scene;
}

// One row of the press table: the state before the press, then the state and result expected after
// it. In the index fields -1 stands for none.
struct PressCase {
    const char* name;
    std::uint8_t mode;
    int button;
    int modifiers;
    int heldPoint; // -1: no chain open
    int hotPoint;
    int hotLink;
    int selectedLink;
    // Expected afterwards.
    int lastPoint;
    int lastLink;
    int heldAfter; // -1: no chain open
    bool redraw;
    bool beep;
    // Looks at details the common columns do not cover. A row with nullptr leaves it empty and the
    // loop skips it.
    std::function<void(const Scene&)> check;
};

void ExpectLink(const Scene& scene, int index, int p1, int p2) {
    // Returns from this helper before Links is indexed with a number that names no live link. The
    // calling test carries on.
    ASSERT_TRUE(IsLiveLink(scene.design, index));
    // The order of the ends matters: P1 is the point the chain came from and P2 the one just
    // clicked.
    EXPECT_EQ(scene.design.Links[index].P1, p1);
    EXPECT_EQ(scene.design.Links[index].P2, p2);
}

TEST(PointerPressed, EditorPressTable) {
    const std::uint8_t P = kPointMode, L = kLinkMode, G = kPolygonMode;
    const int left = kLeftButton, right = kRightButton, middle = kMiddleButton;
    // In "new point extends the chain" the held point is 1 and nothing is hot, so point 3 is made
    // at the cursor, link 1 joins 1 to 3, and the chain now hangs on 3. A link that exists in
    // either direction is refused with a beep and the chain keeps its old end. A press asks for a
    // redraw even where it changes nothing; only closing a chain on its own end does not.
    const PressCase cases[] = {
        {"new point opens a chain", P, left, 0, -1, -1, -1, -1, 3, 0, 3, true, false,
         [](const Scene& s) { EXPECT_EQ(s.design.Points[3].X, 50.5f); }},
        {"hot point opens a chain", P, left, 0, -1, 1, -1, -1, 2, 0, 1, true, false, nullptr},
        {"new point extends the chain", P, left, 0, 1, -1, -1, -1, 3, 1, 3, true, false,
         [](const Scene& s) { ExpectLink(s, 1, 1, 3); }},
        {"hot point extends the chain", P, left, 0, 2, 0, -1, -1, 2, 1, 0, true, false,
         [](const Scene& s) { ExpectLink(s, 1, 2, 0); }},
        {"existing link refused", P, left, 0, 1, 0, -1, -1, 2, 0, 1, true, true, nullptr},
        {"reversed link refused", P, left, 0, 0, 1, -1, -1, 2, 0, 0, true, true, nullptr},
        {"own end closes the chain", P, left, 0, 2, 2, -1, -1, 2, 0, -1, false, false, nullptr},
        {"shift toggles selection", P, left, kShiftModifier, -1, 1, -1, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.design.Points[1].Selected, kTrue); }},
        {"ctrl with a chain open does nothing", P, left, kCtrlModifier, 1, 2, -1, -1, 2, 0, 1, true,
         false, [](const Scene& s) { EXPECT_EQ(s.design.Points[2].Selected, kFalse); }},
        {"alt away from points does nothing", P, left, kAltModifier, -1, -1, -1, -1, 2, 0, -1, true,
         false, nullptr},
        {"right ends the chain", P, right, 0, 1, 2, -1, -1, 2, 0, -1, true, false, nullptr},
        {"right deletes the point and its links", P, right, kShiftModifier, -1, 1, -1, -1, 1, -1,
         -1, true, false,
         [](const Scene& s) {
             // The index must be dropped, since after the removal it would name a different point.
             EXPECT_EQ(s.editor.HotPoint, -1);
             // Point 2 has moved down into slot 1. Removing a point renumbers those behind it, so
             // an index kept across a press can go stale.
             EXPECT_EQ(s.design.Points[1].X, 30.5f);
         }},
        {"right away from points", P, right, 0, -1, -1, -1, -1, 2, 0, -1, true, false, nullptr},
        {"middle does nothing", P, middle, 0, -1, -1, -1, -1, 2, 0, -1, true, false, nullptr},
        {"unknown button does nothing", P, 3, 0, -1, -1, -1, -1, 2, 0, -1, true, false, nullptr},
        {"left chooses the hot link", L, left, 0, -1, -1, 0, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.editor.SelectedLink, 0); }},
        {"left away from links clears the choice", L, left, kShiftModifier, -1, -1, -1, 0, 2, 0, -1,
         true, false, [](const Scene& s) { EXPECT_EQ(s.editor.SelectedLink, -1); }},
        {"right deletes the hot link", L, right, 0, -1, 1, 0, -1, 2, -1, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.editor.HotLink, -1); }},
        {"right with a choice clears the muscle", L, right, 0, -1, -1, 0, 0, 2, 0, -1, true, false,
         [](const Scene& s) {
             // With a valid choice a right click takes away the muscle and the choice but keeps
             // the link. Without one, or with a stale one such as 9, the same click deletes the
             // hot link.
             EXPECT_EQ(s.design.Links[0].IsMuscle, kFalse);
             EXPECT_EQ(s.editor.SelectedLink, -1);
             EXPECT_EQ(s.editor.HotLink, 0);
         }},
        {"right away from links clears the choice", L, right, 0, -1, -1, -1, 0, 2, 0, -1, true,
         false, [](const Scene& s) { EXPECT_EQ(s.editor.SelectedLink, -1); }},
        {"polygon corner", G, left, 0, -1, 1, -1, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.design.PolygonVertices, std::vector<int>{1}); }},
        {"polygon right does nothing", G, right, 0, -1, 1, -1, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.design.PolygonCount, 0); }},
        {"polygon away from points", G, left, 0, -1, -1, -1, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.design.PolygonCount, 0); }},
        // Indices left stale by earlier removals count as none.
        {"stale hot link chooses nothing", L, left, 0, -1, -1, 7, -1, 2, 0, -1, true, false,
         [](const Scene& s) { EXPECT_EQ(s.editor.SelectedLink, -1); }},
        {"stale hot link deletes nothing", L, right, 0, -1, -1, 7, -1, 2, 0, -1, true, false,
         nullptr},
        {"stale choice counts as none", L, right, 0, -1, -1, 0, 9, 2, -1, -1, true, false, nullptr},
        {"stale hot point deletes nothing", P, right, 0, -1, 5, -1, -1, 2, 0, -1, true, false,
         nullptr},
        {"stale hot point opens no chain on it", P, left, 0, -1, 5, -1, -1, 3, 0, 3, true, false,
         nullptr},
        {"stale open end starts afresh", P, left, 0, 8, 1, -1, -1, 2, 0, 1, true, false, nullptr},
    };
    for (const PressCase& c : cases) {
        Scene scene = PressFixture();
        // Makes link 0 a muscle in every row, so that the row which clears it has something to
        // clear.
        scene.design.Links[0].IsMuscle = kTrue;
        scene.editor.EditMode = c.mode;
        // Holding and HeldPoint are set together: the flag says whether a chain is open, the index
        // just where.
        scene.editor.Holding = ToBool16(c.heldPoint != -1);
        scene.editor.HeldPoint = c.heldPoint;
        scene.editor.HotPoint = c.hotPoint;
        scene.editor.HotLink = c.hotLink;
        scene.editor.SelectedLink = c.selectedLink;
        const PressResult r = PointerPressed(scene, c.button, c.modifiers);
        EXPECT_EQ(scene.design.LastPoint(), c.lastPoint) << c.name;
        EXPECT_EQ(scene.design.LastLink(), c.lastLink) << c.name;
        EXPECT_EQ(scene.editor.Holding, ToBool16(c.heldAfter != -1)) << c.name;
        // Once no chain is open the value of HeldPoint has no meaning, so it is not compared.
        if (c.heldAfter != -1) {
            EXPECT_EQ(scene.editor.HeldPoint, c.heldAfter) << c.name;
        }
        EXPECT_EQ(r.redraw, c.redraw) << c.name;
        EXPECT_EQ(r.beep, c.beep) << c.name;
        if (c.check) {
            // Adds the row's name to failures inside the check and in ExpectLink, which print no
            // name themselves.
            SCOPED_TRACE(c.name);
            c.check(scene);
        }
    }
}

TEST(PointerPressed, AnimationGrabsAndReleases) {
    Scene scene = PressFixture();
    scene.Editing = kFalse;
    // Animation takes its points from the simulation, so these must be filled before a press can
    // grab one.
    scene.sim.Points = scene.design.Points;
    scene.editor.HotPoint = -1;
    // Without a hot point there is nothing to grab, whatever the button or modifiers.
    PressResult r = PointerPressed(scene, kMiddleButton, 7);
    EXPECT_EQ(scene.sim.Holding, kFalse);
    scene.editor.HotPoint = 2;
    // In the editor a right click would delete the point. Here it grabs it, and the design keeps
    // its three points.
    r = PointerPressed(scene, kRightButton, kShiftModifier);
    EXPECT_EQ(scene.sim.Holding, kTrue);
    EXPECT_EQ(scene.sim.HeldPoint, 2);
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(scene.design.LastPoint(), 2);

    PointerReleased(scene);
    EXPECT_EQ(scene.sim.Holding, kFalse);
    PointerPressed(scene, kLeftButton, 0);
    PointerDoubleClicked(scene);
    EXPECT_EQ(scene.sim.Holding, kFalse);

    scene.Editing = kTrue;
    // This flag belongs to the editor and is separate from sim.Holding, so the release below has a
    // chain it could wrongly close.
    scene.editor.Holding = kTrue;
    scene.editor.HeldPoint = 1;
    PointerReleased(scene); // a chain stays open across clicks
    EXPECT_EQ(scene.editor.Holding, kTrue);
    PointerDoubleClicked(scene);
    EXPECT_EQ(scene.editor.Holding, kFalse);
}

// Moves first, because the press uses the cursor and the hot point that the move stores. No
// release is sent, as it has no effect on an open chain.
void Click(Scene& scene, float x, float y, int button = kLeftButton) {
    PointerMoved(scene, x, y);
    PointerPressed(scene, button, 0);
}

TEST(LinkChains, ClicksOnEmptyCellsBuildAChain) {
    Scene scene = EmptyScene();
    PointerMoved(scene, 5.2f, 5.2f);
    EXPECT_EQ(scene.editor.HotPoint, -1);
    Click(scene, 5.2f, 5.2f);
    EXPECT_EQ(scene.design.LastPoint(), 0);
    EXPECT_EQ(scene.editor.HeldPoint, 0);
    // Makes point 1 at (15.5, 5.5) and link 0. The next click makes point 2 and link 1, each link
    // starting where the last one ended.
    Click(scene, 15.2f, 5.2f);
    Click(scene, 15.2f, 15.2f);
    ASSERT_EQ(scene.design.LastLink(), 1);
    ExpectLink(scene, 0, 0, 1);
    ExpectLink(scene, 1, 1, 2);
    EXPECT_EQ(scene.design.Points[2].X, 15.5f);
    EXPECT_EQ(scene.design.Points[2].Y, 15.5f);

    // Both coordinates snap to 5.5, so the click hits point 0 and adds a link but no point.
    Click(scene, 5.9f, 5.9f); // back onto point 0 closes a triangle
    ExpectLink(scene, 2, 2, 0);
    EXPECT_EQ(scene.editor.HeldPoint, 0);
    // Snaps onto point 1. The link is refused and the chain stays open at point 0 instead of
    // moving on to point 1.
    Click(scene, 15.0f, 5.0f); // 0-1 exists already
    EXPECT_EQ(scene.design.LastLink(), 2);
    EXPECT_EQ(scene.editor.Holding, kTrue);
    EXPECT_EQ(scene.editor.HeldPoint, 0);

    // Ends the chain without making a point, although the cell is empty.
    Click(scene, 40, 40, kRightButton);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.LastPoint(), 2);

    // Makes points 3 and 4 with link 3 between them. As the right click closed the old chain, no
    // link joins point 3 to the triangle.
    Click(scene, 40.5f, 40.5f);
    Click(scene, 50.5f, 40.5f);
    PointerDoubleClicked(scene);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.LastLink(), 3);

    Click(scene, 50.5f, 40.5f); // a new chain on point 4, then its own end closes it
    EXPECT_EQ(scene.editor.Holding, kTrue);
    // Written out instead of using Click, which throws the press result away.
    PointerMoved(scene, 50.5f, 40.5f);
    const PressResult r = PointerPressed(scene, kLeftButton, 0);
    EXPECT_FALSE(r.redraw);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.LastLink(), 3);
}

TEST(LinkChains, NoPointBeyondTheSixteenBitLimit) {
    // 256 x 128 gives 32768 points, so the last index is 32767, the largest signed 16-bit value.
    Scene scene = GridScene(256, 128, 0.5f);
    ASSERT_EQ(scene.design.LastPoint(), kMaxPoints - 1);
    scene.editor.CursorX = 200.5f;
    scene.editor.CursorY = 200.5f;
    scene.editor.HotPoint = -1;
    PressResult r = PointerPressed(scene, kLeftButton, 0);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.LastPoint(), kMaxPoints - 1);

    // With a chain open the press needs both a point and a link. When the point cannot be made no
    // link is added either, and the chain keeps its end.
    scene.editor.Holding = kTrue;
    scene.editor.HeldPoint = 32767;
    r = PointerPressed(scene, kLeftButton, 0);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(scene.design.LastPoint(), kMaxPoints - 1);
    EXPECT_EQ(scene.design.LastLink(), -1);
    EXPECT_EQ(scene.editor.HeldPoint, 32767);

    // A free slot below the limit is still used.
    scene.design.Points[5].Alive = kFalse;
    // Closes the chain again, so that the press only has to make a point and open a new chain on
    // it.
    scene.editor.Holding = kFalse;
    r = PointerPressed(scene, kLeftButton, 0);
    EXPECT_FALSE(r.beep);
    EXPECT_EQ(scene.editor.HeldPoint, 5);
    EXPECT_EQ(scene.design.Points[5].X, 200.5f);
}

// Any sequence of events, with any buttons, modifiers, modes and stale indices, leaves a scene
// whose links name its points, and whose records are alive after every compacting press.
TEST(PointerEvents, RandomEventsKeepTheSceneSound) {
    // The fixed seed gives the same numbers on each run. The position distribution and the order
    // in which call arguments draw from rng are left to the toolchain, so another one may play
    // different events.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> position(-20, 150);
    for (int round = 0; round < 40; ++round) {
        Scene scene = RandomPointsScene(static_cast<int>(rng() % 30), rng());
        // Joins neighbours in pairs: (1, 0), (3, 2) and so on. An odd last point stays free, and
        // an empty scene has a last index of -1, so the loop does not run.
        for (int i = 0; i + 1 <= scene.design.LastPoint(); i += 2) {
            AddLink(scene, i + 1, i);
        }
        for (int step = 0; step < 300; ++step) {
            // Values 5 to 7 reach the default case, so three steps in eight move and press.
            switch (rng() % 8) {
            case 0:
                // Four values for three modes, so at least one of them is none of the named modes.
                scene.editor.EditMode = static_cast<std::uint8_t>(rng() % 4);
                break;
            case 1:
                scene.Editing = ToBool16(rng() % 4 != 0);
                break;
            case 2:
                // Gives -2 to 37, which covers none, an invalid negative index and indices past
                // the end of small scenes.
                scene.editor.HotLink = static_cast<int>(rng() % 40) - 2;
                scene.editor.SelectedLink = static_cast<int>(rng() % 40) - 2;
                scene.editor.HotPoint = static_cast<int>(rng() % 40) - 2;
                break;
            case 3:
                PointerDoubleClicked(scene);
                break;
            case 4:
                PointerReleased(scene);
                break;
            default:
                PointerMoved(scene, position(rng), position(rng));
                // This declaration needs the last label of the switch, since C++ does not let a
                // jump to a later label skip its initialisation.
                const PressResult r = PointerPressed(scene, static_cast<int>(rng() % 9),
                                                     static_cast<int>(rng() % 16));
                // Records are checked for being alive only after presses that redraw. Others, such
                // as closing a chain on its own end, make no such promise.
                if (r.redraw) {
                    for (const ScenePoint& p : scene.design.Points) {
                        ASSERT_EQ(p.Alive, kTrue);
                    }
                    for (const SceneLink& link : scene.design.Links) {
                        ASSERT_EQ(link.Alive, kTrue);
                    }
                }
                break;
            }
            // Runs after each step, not just after presses, so a failure points at the event that
            // broke the links.
            for (const SceneLink& link : scene.design.Links) {
                ASSERT_TRUE(IsLivePoint(scene.design, link.P1) &&
                            IsLivePoint(scene.design, link.P2));
                // Also rules out a link from a point to itself.
                ASSERT_NE(link.P1, link.P2);
            }
        }
    }
}

} // namespace
