/*
 * Checks the commands that edit a design's marked points: marking, moving, copying, pasting,
 * duplicating, deleting, mirroring and turning. The tests build small scenes with SceneWith, mark
 * some points, run a command and compare the positions, marks and links it leaves. Points and
 * links are known by index, so the order in which a scene lists them decides the numbers in the
 * expectations. The limits expected here imply cells in 130 columns (0..129) and 100 rows (0..99),
 * with y growing downwards and the centre of column c at x = c + 0.5.
 */
#include "edit/Selection.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct At {
    float x;
    float y;
    // Compares floats exactly. That works because the expected coordinates end in .5 or .25, which
    // a float holds without rounding, and commands shift them by whole cells.
    bool operator==(const At&) const = default;
};

// Found by gtest through the argument's namespace, so a failed comparison prints coordinates
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const At& at) {
    return out << "(" << at.x << ", " << at.y << ")";
}

// An empty scene with points at `points` and links between the given index pairs.
Scene SceneWith(const std::vector<At>& points, const std::vector<std::pair<int, int>>& links = {}) {
    Scene scene = EmptyScene();
    for (const At& p : points) {
        AddPoint(scene, p.x, p.y);
    }
    // Links come after the points because they name them by index: position i in `points` becomes
    // point i of the scene.
    for (const auto& [a, b] : links) {
        AddLink(scene, a, b);
    }
    return scene;
}

// Adds to the marks already there. Indices are passed on unchecked, which lets a case feed in
// stale ones such as -1.
void Mark(Scene& scene, const std::vector<int>& points) {
    for (int i : points) {
        AddMark(scene, i);
    }
}

// Takes the bare array, so that the same helper reads both a Design and a copied DesignPart.
std::vector<At> Positions(const IndexedArray<ScenePoint>& points) {
    std::vector<At> positions;
    for (const ScenePoint& p : points) {
        positions.push_back({p.X, p.Y});
    }
    return positions;
}

std::vector<At> Positions(const Design& design) {
    return Positions(design.Points);
}

std::vector<int> MarkedLinks(const Design& design) {
    std::vector<int> marked;
    // LastLink() is an index, not a count, hence the <=. The result is in ascending order, so
    // expected lists must be written that way too.
    for (int j = 0; j <= design.LastLink(); ++j) {
        if (design.Links[j].Selected == kTrue) {
            marked.push_back(j);
        }
    }
    return marked;
}

using Ints = std::vector<int>;

// The pair is ordered: a link from 2 to 0 does not equal one from 0 to 2, so the tests also notice
// swapped ends.
std::pair<int, int> Ends(const SceneLink& link) {
    return {link.P1, link.P2};
}

TEST(Selection, MarkCommandsSetPointsAndTheLinksBetweenThem) {
    // A path 0-1-2-3.
    struct Case {
        const char* name;
        std::function<void(Scene&)> run;
        Ints points;
        Ints links;
    };
    // A link is expected only when both its ends are marked: {1, 2} gives link 1, while {0, 2}
    // gives none, as no link joins those two. The first box has its corners swapped and spans x
    // from 1.5 to 3.5, so points 1 and 2 lie exactly on its edges and still count.
    const Case cases[] = {
        {"only",
         [](Scene& s) {
             Mark(s, {0, 1}), MarkOnly(s, 2);
         },
         {2},
         {}},
        {"only a stale index clears",
         [](Scene& s) {
             // Index 9 names no point in a scene of four. The old marks go all the same, leaving
             // nothing marked.
             Mark(s, {0, 1}), MarkOnly(s, 9);
         },
         {},
         {}},
        {"add",
         [](Scene& s) {
             Mark(s, {1, 2});
         },
         {1, 2},
         {1}},
        {"add a stale index",
         [](Scene& s) {
             // -1 and 4 lie just outside the valid 0..3, so they are ignored and point 1 stays the
             // only mark.
             Mark(s, {1, -1, 4});
         },
         {1},
         {}},
        {"toggle on and off",
         [](Scene& s) {
             // Unmarking the middle point also unmarks links 0 and 1, which both end there.
             Mark(s, {0, 1, 2}), ToggleMark(s, 1);
         },
         {0, 2},
         {}},
        {"toggle on", [](Scene& s) { Mark(s, {0}), ToggleMark(s, 1); }, {0, 1}, {0}},
        {"all", [](Scene& s) { MarkAll(s); }, {0, 1, 2, 3}, {0, 1, 2}},
        {"clear", [](Scene& s) { MarkAll(s), ClearMarks(s); }, {}, {}},
        {"box in either order, edges included",
         [](Scene& s) { MarkInBox(s, 3.5f, 9.f, 1.5f, 0.f, false); },
         {1, 2},
         {1}},
        {"box replaces the marks",
         [](Scene& s) { Mark(s, {0}), MarkInBox(s, 3.f, 0.f, 4.f, 9.f, false); },
         {2},
         {}},
        {"box adds to the marks",
         [](Scene& s) { Mark(s, {0}), MarkInBox(s, 3.f, 0.f, 4.f, 9.f, true); },
         {0, 2},
         {}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so marks from one case can't leak into the next.
        Scene scene = SceneWith({{0.5f, 5.5f}, {1.5f, 5.5f}, {3.5f, 5.5f}, {7.5f, 5.5f}},
                                {{0, 1}, {1, 2}, {2, 3}});
        c.run(scene);
        EXPECT_EQ(MarkedPoints(scene.design), c.points) << c.name;
        EXPECT_EQ(AnyMarked(scene.design), !c.points.empty()) << c.name;
        EXPECT_EQ(MarkedLinks(scene.design), c.links) << c.name;
    }
}

TEST(Selection, MovesStopAtTheCellsEdges) {
    // Marked: columns 10..12, rows 10..13. Point 2 (unmarked) never moves.
    struct Case {
        const char* name;
        CellOffset wanted;
        CellOffset limited;
    };
    // Each axis stops where the marked box meets the edge. For the bottom-right corner that is 129
    // - 12 = 117 columns and 99 - 13 = 86 rows; for the left edge it is the 10 columns in front of
    // column 10.
    const Case cases[] = {
        {"inside", {3, -2}, {3, -2}},
        {"to the left edge", {-20, 0}, {-10, 0}},
        {"to the bottom-right corner", {500, 500}, {117, 86}},
        {"to the top edge", {0, -11}, {0, -10}},
        {"exactly to the edge", {-10, -10}, {-10, -10}},
        {"none", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Scene scene = SceneWith({{10.5f, 10.5f}, {12.5f, 13.5f}, {50.5f, 50.5f}});
        Mark(scene, {0, 1});
        scene.design.Points[0].PosX = 7; // a field the move leaves alone
        // Has to be asked before the move, because the limit depends on where the marked points
        // are now.
        EXPECT_EQ(LimitMarkedMove(scene.design, c.wanted), c.limited) << c.name;
        // The result tells whether anything moved, so it follows the limited offset, not the
        // wanted one.
        EXPECT_EQ(MoveMarked(scene, c.wanted), !(c.limited == CellOffset{})) << c.name;
        const float dx = static_cast<float>(c.limited.dx);
        const float dy = static_cast<float>(c.limited.dy);
        EXPECT_EQ(
            Positions(scene.design),
            (std::vector<At>{{10.5f + dx, 10.5f + dy}, {12.5f + dx, 13.5f + dy}, {50.5f, 50.5f}}))
            << c.name;
        EXPECT_EQ(scene.design.Points[0].PosX, 7) << c.name;
        EXPECT_EQ(MarkedPoints(scene.design), (Ints{0, 1})) << c.name;
    }
}

TEST(Selection, ASetOutsideTheCellsMovesOnlyBackTowardThem) {
    // From a file: a point left of the cells, one right of them.
    Scene scene = SceneWith({{-3.5f, 50.5f}, {140.5f, 50.5f}, {60.25f, 99.5f}});
    Mark(scene, {0});
    // Going left would take the point further out, so that part becomes 0. Going right by 6 brings
    // it from -3.5 to 2.5, inside the cells.
    EXPECT_EQ(LimitMarkedMove(scene.design, {-2, 0}), (CellOffset{0, 0}));
    EXPECT_EQ(LimitMarkedMove(scene.design, {6, 0}), (CellOffset{6, 0}));
    ClearMarks(scene);
    Mark(scene, {0, 1}); // wider than the cells: no move leaves them less
    // The axes are limited separately: dx is refused, yet dy = 3 still goes through.
    EXPECT_EQ(LimitMarkedMove(scene.design, {5, 3}), (CellOffset{0, 3}));
    ClearMarks(scene);
    Mark(scene, {2}); // off a cell's centre: whole cells, the fraction kept
    // The point is already in row 99, so the 7 rows are cut to 0. The move still succeeds through
    // its one column, from 60.25 to 61.25.
    EXPECT_TRUE(MoveMarked(scene, {1, 7}));
    EXPECT_EQ(Positions(scene.design)[2], (At{61.25f, 99.5f}));
    EXPECT_FALSE(MoveMarked(scene, {0, 0}));
    ClearMarks(scene);
    EXPECT_EQ(LimitMarkedMove(scene.design, {1, 1}), (CellOffset{0, 0}));
    EXPECT_FALSE(MoveMarked(scene, {1, 1}));
}

TEST(Selection, CopyTakesTheMarkedPointsAndTheLinksAmongThem) {
    Scene scene = SceneWith({{1.5f, 1.5f}, {2.5f, 1.5f}, {3.5f, 4.5f}, {9.5f, 9.5f}},
                            {{0, 1}, {2, 0}, {1, 3}, {3, 2}});
    SceneLink& muscle = scene.design.Links[1];
    muscle.IsMuscle = kTrue;
    muscle.MusclePhase = 3.5f;
    muscle.MuscleBias = 0.25f;
    muscle.Stiffness = 12;
    muscle.RestLength = 4; // simulation fields are not copied
    scene.design.Points[2].VelX = 1;
    Mark(scene, {0, 2});

    const DesignPart part = CopyMarked(scene.design);
    // Asserted rather than expected, since the lines below index into the part.
    ASSERT_EQ(part.Points.count(), 2);
    EXPECT_EQ(Positions(part.Points), (std::vector<At>{{1.5f, 1.5f}, {3.5f, 4.5f}}));
    EXPECT_EQ(part.Points[1].VelX, 0);
    // The source points are marked but their copies are not; marks are set again on pasting.
    EXPECT_EQ(part.Points[1].Selected, kFalse);
    EXPECT_EQ(part.Points[1].Alive, kTrue);
    ASSERT_EQ(part.Links.count(), 1);
    const SceneLink& copied = part.Links[0];
    // Only link 1, from 2 to 0, has both ends marked. Its ends are renumbered to the part's own
    // order, point 0 staying 0 and point 2 becoming 1, and keep their direction.
    EXPECT_EQ(Ends(copied), std::make_pair(1, 0));
    EXPECT_EQ(copied.IsMuscle, kTrue);
    EXPECT_EQ(copied.MusclePhase, 3.5f);
    EXPECT_EQ(copied.MuscleBias, 0.25f);
    EXPECT_EQ(copied.Stiffness, 12);
    EXPECT_EQ(copied.RestLength, 0);
    EXPECT_EQ(copied.Selected, kFalse);
    EXPECT_EQ(copied.Alive, kTrue);
}

TEST(Selection, PasteLandsTheBoxsTopLeftOnTheCursorsCellKeptInside) {
    // The part: columns 5..7, rows 5..8.
    struct Case {
        const char* name;
        float cellX;
        float cellY;
        std::vector<At> pasted; // the two pasted points
    };
    // The part is 3 columns by 4 rows, so its top-left cell can be at most column 127 and row 96.
    // A cursor in column 129 is pulled back to 127, which puts the right-hand point at 129.5. The
    // value 1e30 does not fit an int, so it must be limited before any conversion; it still ends
    // at the nearest edge.
    const Case cases[] = {
        {"at the cursor", 20.3f, 30.9f, {{20.5f, 30.5f}, {22.5f, 33.5f}}},
        {"back from the right and bottom", 129.5f, 99.5f, {{127.5f, 96.5f}, {129.5f, 99.5f}}},
        {"back from the left and top", -4.5f, -0.5f, {{0.5f, 0.5f}, {2.5f, 3.5f}}},
        {"a wild cursor", 1e30f, -1e30f, {{127.5f, 0.5f}, {129.5f, 3.5f}}},
        // Off a cell's centre in the part: on its cell's centre once pasted.
        {"on cell centres", 0.5f, 0.5f, {{0.5f, 0.5f}, {2.5f, 3.5f}}},
    };
    for (const Case& c : cases) {
        Scene source = SceneWith({{5.5f, 5.5f}, {7.5f, 8.5f}}, {{0, 1}});
        // Chosen by the case's name, so renaming the case would silently drop this step. 5.9 is
        // still in column 5, so the part's box is unchanged and the point is expected at 0.5, not
        // 0.9.
        if (std::string(c.name) == "on cell centres") {
            source.design.Points[0].X = 5.9f;
        }
        MarkAll(source);
        const DesignPart part = CopyMarked(source.design);

        // The target has marked points and a link of its own. The pasted ones must come after
        // them, as points 2 and 3 and link 1, and take over the marks.
        Scene scene = SceneWith({{60.5f, 60.5f}, {61.5f, 60.5f}}, {{0, 1}});
        MarkAll(scene);
        ASSERT_TRUE(PastePart(scene, part, c.cellX, c.cellY)) << c.name;
        std::vector<At> expected{{60.5f, 60.5f}, {61.5f, 60.5f}};
        expected.insert(expected.end(), c.pasted.begin(), c.pasted.end());
        EXPECT_EQ(Positions(scene.design), expected) << c.name;
        EXPECT_EQ(MarkedPoints(scene.design), (Ints{2, 3})) << c.name;
        EXPECT_EQ(MarkedLinks(scene.design), (Ints{1})) << c.name;
        EXPECT_EQ(scene.design.Links[1].P1, 2) << c.name;
        EXPECT_EQ(scene.design.Links[1].P2, 3) << c.name;
    }
}

TEST(Selection, PasteRefusesWhatCannotBePlaced) {
    // Columns 0..130 are 131 wide, one more than fits. Below, rows -1..99 are 101 high, again one
    // too many, while the third scene fills the 130 by 100 cells exactly.
    Scene wide = SceneWith({{0.5f, 0.5f}, {130.5f, 0.5f}});
    MarkAll(wide);
    Scene tall = SceneWith({{0.5f, -0.5f}, {0.5f, 99.5f}});
    MarkAll(tall);
    Scene fits = SceneWith({{0.5f, 0.5f}, {129.5f, 99.5f}});
    MarkAll(fits);
    Scene single = SceneWith({{3.5f, 3.5f}});
    MarkAll(single);
    const DesignPart one = CopyMarked(single.design);
    Scene full = SceneWith({});
    // Leaves room for exactly one more point: the first paste of `one` reaches kMaxPoints and the
    // second is refused.
    full.design.Points.resizeKeep(kMaxPoints - 2);

    Scene scene = SceneWith({{60.5f, 60.5f}});
    const Design before = scene.design;
    EXPECT_FALSE(PastePart(scene, DesignPart{}, 1, 1));
    EXPECT_FALSE(PastePart(scene, CopyMarked(wide.design), 1, 1));
    EXPECT_FALSE(PastePart(scene, CopyMarked(tall.design), 1, 1));
    EXPECT_FALSE(PastePart(scene, one, std::nanf(""), 1));
    EXPECT_EQ(Positions(scene.design), Positions(before));
    EXPECT_TRUE(PastePart(scene, CopyMarked(fits.design), 50, 50));
    // A part as large as the cells has one possible place, so the cursor at 50, 50 has no effect.
    EXPECT_EQ(Positions(scene.design)[1], (At{0.5f, 0.5f}));

    EXPECT_TRUE(PastePart(full, one, 1, 1));
    EXPECT_EQ(full.design.Points.count(), kMaxPoints);
    EXPECT_FALSE(PastePart(full, one, 1, 1));
}

TEST(Selection, DuplicateGoesOneCellRightAndDownOrAsFarAsTheCellsAllow) {
    Scene scene = SceneWith({{10.5f, 10.5f}, {11.5f, 12.5f}, {40.5f, 40.5f}}, {{0, 1}, {1, 2}});
    EXPECT_FALSE(DuplicateMarked(scene));
    Mark(scene, {0, 1});
    ASSERT_TRUE(DuplicateMarked(scene));
    EXPECT_EQ(Positions(scene.design),
              (std::vector<At>{
                  {10.5f, 10.5f}, {11.5f, 12.5f}, {40.5f, 40.5f}, {11.5f, 11.5f}, {12.5f, 13.5f}}));
    EXPECT_EQ(MarkedPoints(scene.design), (Ints{3, 4}));
    ASSERT_EQ(scene.design.Links.count(), 3);
    // Link 0 lies among the marked points and is duplicated as link 2. Link 1 reaches the unmarked
    // point 2 and is not.
    EXPECT_EQ(MarkedLinks(scene.design), (Ints{2}));

    Scene corner = SceneWith({{128.5f, 99.5f}});
    MarkAll(corner);
    ASSERT_TRUE(DuplicateMarked(corner));
    // The bottom row leaves no cell below, so the copy goes right only.
    EXPECT_EQ(Positions(corner.design), (std::vector<At>{{128.5f, 99.5f}, {129.5f, 99.5f}}));
}

TEST(Selection, DeleteRemovesTheMarkedPointsAndEveryLinkTouchingThem) {
    Scene scene = SceneWith({{1.5f, 1.5f}, {2.5f, 1.5f}, {3.5f, 1.5f}, {4.5f, 1.5f}},
                            {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
    scene.design.Links[2].IsMuscle = kTrue;
    // An editor index naming a point that is about to go; it must end as -1 and not slide onto the
    // point that takes its number.
    scene.editor.HotPoint = 1;
    EXPECT_FALSE(DeleteMarked(scene));
    Mark(scene, {1});
    ASSERT_TRUE(DeleteMarked(scene));
    EXPECT_EQ(Positions(scene.design), (std::vector<At>{{1.5f, 1.5f}, {3.5f, 1.5f}, {4.5f, 1.5f}}));
    ASSERT_EQ(scene.design.Links.count(), 2);
    // Points 2 and 3 become 1 and 2 once point 1 is gone, so the muscle 2-3 is now 1-2 and the
    // link 3-0 is now 2-0.
    EXPECT_EQ(Ends(scene.design.Links[0]), std::make_pair(1, 2));
    EXPECT_EQ(scene.design.Links[0].IsMuscle, kTrue);
    EXPECT_EQ(Ends(scene.design.Links[1]), std::make_pair(2, 0));
    EXPECT_FALSE(AnyMarked(scene.design));
    EXPECT_EQ(scene.editor.HotPoint, -1);
}

TEST(Selection, MirrorsKeepTheBoxAndTurnsGoAboutItsCentre) {
    Scene scene = SceneWith({{10.5f, 5.5f}, {13.5f, 7.5f}, {50.5f, 50.5f}});
    Mark(scene, {0, 1});
    ASSERT_TRUE(MirrorMarkedHorizontally(scene));
    // Mirroring within columns 10..13 maps x to 24 - x, so 10.5 and 13.5 swap while the rows stay.
    EXPECT_EQ(Positions(scene.design),
              (std::vector<At>{{13.5f, 5.5f}, {10.5f, 7.5f}, {50.5f, 50.5f}}));
    ASSERT_TRUE(MirrorMarkedVertically(scene));
    EXPECT_EQ(Positions(scene.design),
              (std::vector<At>{{13.5f, 7.5f}, {10.5f, 5.5f}, {50.5f, 50.5f}}));

    // Columns 10..12 of row 10 turn about (11, 10): the right end goes down.
    Scene line = SceneWith({{10.5f, 10.5f}, {12.5f, 10.5f}});
    MarkAll(line);
    ASSERT_TRUE(RotateMarkedClockwise(line));
    EXPECT_EQ(Positions(line.design), (std::vector<At>{{11.5f, 9.5f}, {11.5f, 11.5f}}));
    ASSERT_TRUE(RotateMarkedCounterClockwise(line));
    ASSERT_TRUE(RotateMarkedCounterClockwise(line));
    // The first turn back restores the row, the second goes on past it, so the points end in the
    // opposite order to the clockwise turn.
    EXPECT_EQ(Positions(line.design), (std::vector<At>{{11.5f, 11.5f}, {11.5f, 9.5f}}));
    EXPECT_EQ(MarkedPoints(line.design), (Ints{0, 1}));

    // A turn that would leave the cells is refused; nothing marked, nothing to do.
    Scene top = SceneWith({{0.5f, 0.5f}, {20.5f, 0.5f}});
    MarkAll(top);
    // Turned about column 10, a row 21 cells long would span rows -10..10. The command refuses
    // this instead of pushing the set back inside.
    EXPECT_FALSE(RotateMarkedClockwise(top));
    EXPECT_EQ(Positions(top.design), (std::vector<At>{{0.5f, 0.5f}, {20.5f, 0.5f}}));
    ClearMarks(top);
    EXPECT_FALSE(RotateMarkedCounterClockwise(top));
    EXPECT_FALSE(MirrorMarkedHorizontally(top));
}

TEST(Selection, TwoMirrorsAndFourTurnsGiveBackTheSameBytes) {
    // Widths and heights of either parity, a single point, a line, a set touching an edge.
    const std::vector<std::vector<At>> sets = {
        {{10.5f, 10.5f}},
        {{10.5f, 10.5f}, {11.5f, 10.5f}},
        {{10.5f, 10.5f}, {11.5f, 12.5f}},
        {{10.5f, 10.5f}, {13.5f, 12.5f}, {12.5f, 11.5f}},
        {{20.5f, 30.5f}, {21.5f, 30.5f}, {22.5f, 33.5f}, {27.5f, 31.5f}},
        {{0.5f, 40.5f}, {3.5f, 43.5f}, {1.5f, 41.5f}},
        {{60.5f, 50.5f}, {60.5f, 51.5f}, {60.5f, 52.5f}, {60.5f, 53.5f}},
    };
    using Command = bool (*)(Scene&);
    // A box of 2 by 1 cells has no whole-cell place after a quarter turn, so its position must be
    // rounded. Rounding down each time would drift: from top-left (10, 10), two turns would give
    // (9, 9).
    const std::pair<const char*, std::vector<Command>> sequences[] = {
        {"mirror left to right twice", {MirrorMarkedHorizontally, MirrorMarkedHorizontally}},
        {"mirror top to bottom twice", {MirrorMarkedVertically, MirrorMarkedVertically}},
        {"four turns clockwise", std::vector<Command>(4, RotateMarkedClockwise)},
        {"four turns counter-clockwise", std::vector<Command>(4, RotateMarkedCounterClockwise)},
        {"a turn and back", {RotateMarkedClockwise, RotateMarkedCounterClockwise}},
        {"back and a turn", {RotateMarkedCounterClockwise, RotateMarkedClockwise}},
    };
    for (std::size_t s = 0; s < sets.size(); ++s) {
        for (const auto& [name, commands] : sequences) {
            std::vector<At> points = sets[s];
            points.push_back({70.5f, 70.5f}); // unmarked
            Scene scene = SceneWith(points, {{0, static_cast<int>(points.size()) - 1}});
            // Stops one short of the end, leaving the point at 70.5 unmarked. The link to it from
            // point 0 must survive as well.
            for (int i = 0; i + 1 < static_cast<int>(points.size()); ++i) {
                AddMark(scene, i);
            }
            const std::vector<std::uint8_t> before = SerializeProject(scene);
            std::vector<At> seen;
            for (Command command : commands) {
                ASSERT_TRUE(command(scene)) << name << ", set " << s;
                for (const At& at : Positions(scene.design)) {
                    // Checked after each command, not just at the end, because two half-cell
                    // errors could cancel out.
                    EXPECT_EQ(at.x - std::floor(at.x), 0.5f) << name << ", set " << s;
                    EXPECT_EQ(at.y - std::floor(at.y), 0.5f) << name << ", set " << s;
                }
            }
            EXPECT_EQ(Positions(scene.design), points) << name << ", set " << s;
            // Catches changes that positions alone would not show, in whatever else the project
            // file stores.
            EXPECT_EQ(SerializeProject(scene), before) << name << ", set " << s;
        }
    }
}

} // namespace
