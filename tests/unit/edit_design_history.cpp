/*
 * Exercises the undo history of a design and the bit-by-bit comparison it is checked with. Record
 * takes the snapshots before and after an edit, Undo and Redo move one step and hand back the
 * snapshot to show, or null when there is no step to take. The comparison is tested first, because
 * the later tests use it to recognise states. Those then walk through a session, branch off after
 * an undo, run into the limits on steps and bytes, check that neighbouring steps share a snapshot,
 * and follow the marker of the saved state. Most of them use small grids numbered by one
 * coordinate, so the expected state is simply a number.
 */
#include "edit/DesignHistory.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The design is copied, so a test can go on editing the scene without changing a snapshot taken
// earlier.
DesignSnapshot Snapshot(const Scene& scene, std::string path = "", std::string caption = "") {
    return DesignSnapshot{scene.design, std::move(path), std::move(caption)};
}

// A grid design whose first point sits at x: designs of one size that differ in one field, so
// that every snapshot counts the same bytes.
DesignSnapshot GridAt(float x) {
    // Two calls with the same x build separate but equal designs. Tests can therefore name a state
    // by its number and build it anew to compare with, and the history has to recognise it by
    // content, not by address.
    Scene scene = GridScene(4, 3, 2.0f);
    scene.design.Points[0].X = x;
    return Snapshot(scene);
}

// The walker with a polygon, so that every part of a design holds something.
Design WalkerWithPolygon() {
    Design design = WalkerScene().design;
    design.PolygonVertices = {0, 1, 3};
    // Stored separately from the corners; the cases below change the one without the other, and
    // the comparison has to see both.
    design.PolygonCount = 3;
    design.PolygonShown = kTrue;
    design.LinkStiffness = 0.5f;
    return design;
}

// The result differs from the input in its bits whatever the field holds, so a case need not know
// the value it changes.
float Negated(float value) {
    return -value; // flips the sign bit only, also of 0.0 and of a NaN
}

TEST(DesignHistory, SameDesignSeesOneChangedBitAnywhere) {
    // Each change touches one field; a float's sign flip changes exactly one bit, and turns 0.0
    // into -0.0, which == would not see.
    const struct {
        const char* name;
        // Receives a fresh copy of the walker and must really change it: writing a value that is
        // already there would make the case fail. The cases rely on at least five points and eight
        // links, as they index point 4 and link 7.
        std::function<void(Design&)> change;
    } cases[] = {
        {"point X", [](Design& d) { d.Points[2].X = Negated(d.Points[2].X); }},
        {"point PosX", [](Design& d) { d.Points[2].PosX = Negated(d.Points[2].PosX); }},
        {"point VelX (0.0 to -0.0)",
         [](Design& d) { d.Points[2].VelX = Negated(d.Points[2].VelX); }},
        {"point GoalX", [](Design& d) { d.Points[2].GoalX = Negated(d.Points[2].GoalX); }},
        {"point Y", [](Design& d) { d.Points[4].Y = Negated(d.Points[4].Y); }},
        {"point PosY", [](Design& d) { d.Points[4].PosY = Negated(d.Points[4].PosY); }},
        {"point VelY", [](Design& d) { d.Points[4].VelY = Negated(d.Points[4].VelY); }},
        {"point GoalY", [](Design& d) { d.Points[4].GoalY = Negated(d.Points[4].GoalY); }},
        {"point Selected", [](Design& d) { d.Points[0].Selected = kTrue; }},
        {"point GoalCount", [](Design& d) { d.Points[0].GoalCount = 1; }},
        {"point Alive", [](Design& d) { d.Points[4].Alive = kFalse; }},
        {"link P1", [](Design& d) { d.Links[7].P1 = 2; }},
        {"link P2", [](Design& d) { d.Links[7].P2 = 3; }},
        {"link IsMuscle", [](Design& d) { d.Links[0].IsMuscle = kTrue; }},
        {"link MusclePhase (0.0 to -0.0)",
         [](Design& d) { d.Links[1].MusclePhase = Negated(d.Links[1].MusclePhase); }},
        {"link RestLength",
         [](Design& d) { d.Links[7].RestLength = Negated(d.Links[7].RestLength); }},
        {"link MuscleBias",
         [](Design& d) { d.Links[7].MuscleBias = Negated(d.Links[7].MuscleBias); }},
        {"link TargetLength",
         [](Design& d) { d.Links[7].TargetLength = Negated(d.Links[7].TargetLength); }},
        {"link Selected", [](Design& d) { d.Links[7].Selected = kTrue; }},
        {"link Stiffness (0.0 to -0.0)",
         [](Design& d) { d.Links[7].Stiffness = Negated(d.Links[7].Stiffness); }},
        {"link Alive", [](Design& d) { d.Links[7].Alive = kFalse; }},
        {"a dead point appended", [](Design& d) { d.Points.append(); }},
        {"a dead link appended", [](Design& d) { d.Links.append(); }},
        {"the last link removed", [](Design& d) { d.Links.resizeKeep(d.Links.upper() - 1); }},
        {"a polygon corner", [](Design& d) { d.PolygonVertices[1] = 2; }},
        {"a polygon corner appended", [](Design& d) { d.PolygonVertices.push_back(4); }},
        {"PolygonCount", [](Design& d) { d.PolygonCount = 2; }},
        {"PolygonShown", [](Design& d) { d.PolygonShown = kFalse; }},
        {"MuscleRate", [](Design& d) { d.MuscleRate = Negated(d.MuscleRate); }},
        {"LinkStiffness", [](Design& d) { d.LinkStiffness = Negated(d.LinkStiffness); }},
    };
    const Design original = WalkerWithPolygon();
    // Without this, a comparison that always answered no would pass every case below.
    ASSERT_TRUE(SameDesign(original, original));
    for (const auto& c : cases) {
        Design changed = original;
        c.change(changed);
        // Tried in both directions, since a comparison that walked only the first design's records
        // could miss one appended to the second.
        EXPECT_FALSE(SameDesign(original, changed)) << c.name;
        EXPECT_FALSE(SameDesign(changed, original)) << c.name;
    }
}

TEST(DesignHistory, SameDesignTakesIdenticalBitsAsEqual) {
    Design a = WalkerWithPolygon();
    // Compared with ==, this field would make the design differ from its own copy, and an
    // untouched design would look edited.
    a.Points[1].X = std::numeric_limits<float>::quiet_NaN();
    a.Links[3].Stiffness = -0.0f;
    Design b = a;
    EXPECT_TRUE(SameDesign(a, b)) << "a NaN equals the same NaN";
    // The spare record at -1 is never saved nor visited.
    b.Points[-1].X = 7.0f;
    b.Links[-1].P1 = 3;
    EXPECT_TRUE(SameDesign(a, b));
    EXPECT_TRUE(SameDesign(EmptyScene().design, EmptyScene().design));

    // The file path and the caption belong to a snapshot, not to the design.
    const DesignSnapshot plain{a, "", ""};
    // The path and the caption each have to be enough on their own to tell two snapshots apart,
    // even when the design is the same.
    EXPECT_TRUE(SameSnapshot(plain, DesignSnapshot{a, "", ""}));
    EXPECT_FALSE(SameSnapshot(plain, DesignSnapshot{a, "/tmp/a.sv2", ""}));
    EXPECT_FALSE(SameSnapshot(plain, DesignSnapshot{a, "", "a.sv2 - Брусвит"}));
}

// The states a session goes through: edits, a Load and a New that change the path and the
// caption, and a design with dead records left before compaction.
std::vector<DesignSnapshot> SessionStates() {
    // Six states, each different from the one before, so recording the neighbours gives five
    // steps.
    std::vector<DesignSnapshot> states;
    Scene scene = DefaultScene();
    states.push_back(Snapshot(scene, "", "Брусвит"));
    AddPoint(scene, 12.5f, 40.5f);
    states.push_back(Snapshot(scene, "", "Брусвит"));
    scene.design.Points[3].Alive = kFalse; // stale: deleted, not yet compacted
    scene.design.Links[5].Alive = kFalse;
    states.push_back(Snapshot(scene, "", "Брусвит"));
    states.push_back(Snapshot(WalkerScene(), "/tmp/walker.sv2", "walker.sv2 - Брусвит"));
    Scene walker = WalkerScene();
    walker.design.Links[2].MuscleBias = 0.35f;
    states.push_back(Snapshot(walker, "/tmp/walker.sv2", "walker.sv2 - Брусвит"));
    states.push_back(Snapshot(EmptyScene(), "", "Брусвит"));
    return states;
}

// Only the design is put into the new scene, so the bytes do not depend on the snapshot's path or
// caption.
std::vector<std::uint8_t> FileBytes(const DesignSnapshot& snapshot) {
    Scene scene;
    scene.design = snapshot.design;
    return SerializeProject(scene);
}

TEST(DesignHistory, UndoAndRedoBringBackEachStateExactly) {
    const std::vector<DesignSnapshot> states = SessionStates();
    DesignHistory history;
    for (std::size_t i = 1; i < states.size(); ++i) {
        // Each step starts at the state where the previous one ended, as in a session where every
        // edit is recorded.
        history.Record(states[i - 1], states[i]);
    }
    enum Action { kUndo, kRedo };
    // After each action: the state the window must show (-1: the action gives nothing).
    const struct {
        Action action;
        int expected;
        // Equals the number of the state now shown, also after an action that gives nothing: a
        // redo at the end stays at 5, an undo at the start stays at 0.
        std::size_t undoable;
    } steps[] = {
        {kRedo, -1, 5}, {kUndo, 4, 4}, {kUndo, 3, 3}, {kRedo, 4, 4},  {kUndo, 3, 3},
        {kUndo, 2, 2},  {kUndo, 1, 1}, {kUndo, 0, 0}, {kUndo, -1, 0}, {kRedo, 1, 1},
        {kRedo, 2, 2},  {kRedo, 3, 3}, {kRedo, 4, 4}, {kRedo, 5, 5},  {kRedo, -1, 5},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "action " << index++);
        const std::shared_ptr<const DesignSnapshot> got =
            s.action == kUndo ? history.Undo() : history.Redo();
        // The counts are checked before the null result is sorted out, so that an action with
        // nothing to do is also shown to leave the position alone.
        EXPECT_EQ(history.UndoCount(), s.undoable);
        EXPECT_EQ(history.CanUndo(), s.undoable > 0);
        // Six states make five steps; a redo is possible as long as fewer than five can be undone.
        EXPECT_EQ(history.CanRedo(), s.undoable < states.size() - 1);
        if (s.expected < 0) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        const DesignSnapshot& want = states[static_cast<std::size_t>(s.expected)];
        EXPECT_TRUE(SameSnapshot(*got, want));
        EXPECT_EQ(got->filePath, want.filePath);
        EXPECT_EQ(got->caption, want.caption);
        // A second check that does not lean on SameSnapshot: if the comparison overlooked a field
        // that goes into the file, the bytes would still differ.
        EXPECT_EQ(FileBytes(*got), FileBytes(want)) << "a save writes the bytes it wrote then";
    }
}

TEST(DesignHistory, RecordAfterUndoDropsTheRedoSteps) {
    DesignHistory history;
    for (int i = 1; i <= 3; ++i) {
        history.Record(GridAt(static_cast<float>(i - 1)), GridAt(static_cast<float>(i)));
    }
    // The steps are 0 to 1, 1 to 2 and 2 to 3. Two undos lead back to state 1, and the record that
    // follows starts there and replaces the last two steps.
    history.Undo();
    history.Undo();
    history.Record(GridAt(1.0f), GridAt(10.0f));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(history.StepCount(), 2u);
    // States 2 and 3 are no longer counted. What remains is 0, 1 and 10, with 1 held once for both
    // steps.
    EXPECT_EQ(history.MemoryBytes(), 3 * SnapshotBytes(GridAt(0.0f)));
    EXPECT_TRUE(SameSnapshot(*history.Undo(), GridAt(1.0f)));
    EXPECT_TRUE(SameSnapshot(*history.Redo(), GridAt(10.0f)));
}

TEST(DesignHistory, BoundsDropTheOldestStepsAndKeepTheLatest) {
    const std::size_t one = SnapshotBytes(GridAt(0.0f));
    const struct {
        const char* name;
        // A bound of 0 acts like 1: the latest step can always be undone.
        std::size_t maxSteps;
        // A run of n steps holds n + 1 snapshots, so 4 * one has room for three steps and one byte
        // less only for two. A budget too small for a single step still keeps the latest one, and
        // the history then exceeds it.
        std::size_t maxBytes;
        int records;      // consecutive steps 0 -> 1 -> 2 ...
        std::size_t kept; // steps left, the latest ones
    } cases[] = {
        {"within both bounds", 10, 100 * one, 6, 6},
        {"step bound", 3, 100 * one, 6, 3},
        {"one step at least", 0, 100 * one, 4, 1},
        {"byte bound, shared snapshots", 100, 4 * one, 6, 3},
        {"byte bound one byte short", 100, 4 * one - 1, 6, 2},
        {"both bounds, the tighter wins", 2, 4 * one, 6, 2},
        {"a step larger than the budget", 100, 1, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignHistory history(c.maxSteps, c.maxBytes);
        for (int i = 1; i <= c.records; ++i) {
            history.Record(GridAt(static_cast<float>(i - 1)), GridAt(static_cast<float>(i)));
        }
        ASSERT_EQ(history.StepCount(), c.kept);
        EXPECT_EQ(history.MemoryBytes(), (c.kept + 1) * one);
        // Undo runs from the newest step back: after six records with three kept it gives states
        // 5, 4 and 3. That nothing can be undone after this shows that it was the oldest steps
        // that went.
        for (std::size_t k = 0; k < c.kept; ++k) {
            const auto got = history.Undo();
            ASSERT_NE(got, nullptr);
            EXPECT_TRUE(SameSnapshot(*got, GridAt(static_cast<float>(c.records - 1 - k))));
        }
        EXPECT_FALSE(history.CanUndo());
    }
}

TEST(DesignHistory, DefaultBoundsHoldManyStepsOfAnOrdinaryDesign) {
    DesignHistory history;
    Scene scene = DefaultScene();
    // The number of edits has to be at least the default step limit, or the count below could not
    // reach it. Reaching it also shows that the default byte limit does not bind first for a
    // design of this size.
    for (int i = 0; i < 600; ++i) {
        DesignSnapshot before = Snapshot(scene);
        // Cycles through points 0 to 17, so the default scene must have at least 18 points.
        scene.design.Points[i % 18].X += 1.0f;
        history.Record(std::move(before), Snapshot(scene));
    }
    EXPECT_EQ(history.StepCount(), kDefaultHistorySteps);
}

TEST(DesignHistory, ConsecutiveStepsShareTheirSnapshot) {
    const std::size_t one = SnapshotBytes(GridAt(0.0f));
    DesignHistory history;
    history.Record(GridAt(0.0f), GridAt(1.0f));
    history.Record(GridAt(1.0f), GridAt(2.0f)); // starts where the last one ended
    // Three and not four: the second record brings its own copy of state 1, which is recognised as
    // equal to the last one's end.
    EXPECT_EQ(history.MemoryBytes(), 3 * one);
    history.Undo();
    history.Undo();
    // The first redo gives state 1 as the end of the first step; after the second redo, the undo
    // gives it as the start of the second step. The pointers can only be equal if both steps hold
    // the same object.
    const auto middleByRedo = history.Redo();
    history.Redo();
    const auto middleByUndo = history.Undo();
    EXPECT_EQ(middleByRedo.get(), middleByUndo.get()) << "one object, not a copy";

    history.Redo();
    history.Record(GridAt(5.0f), GridAt(6.0f)); // an unrecorded change came in between
    // States 0, 1 and 2 plus 5 and 6. The new start, 5, does not equal the last end, 2, so nothing
    // is shared.
    EXPECT_EQ(history.MemoryBytes(), 5 * one);
    history.Record(GridAt(6.0f), GridAt(6.0f)); // nothing changed: one snapshot for the step
    // The start equals the last end and the end equals the start, so no bytes are added.
    EXPECT_EQ(history.MemoryBytes(), 5 * one);

    // Dropping the oldest step keeps the snapshot it shares with the next one counted.
    DesignHistory bounded(2);
    for (int i = 1; i <= 4; ++i) {
        bounded.Record(GridAt(static_cast<float>(i - 1)), GridAt(static_cast<float>(i)));
    }
    // Steps 2 to 3 and 3 to 4 remain and hold states 2, 3 and 4. Dropping step 1 to 2 releases
    // state 1 only, as state 2 is also the start of the next step.
    EXPECT_EQ(bounded.MemoryBytes(), 3 * one);
    history.Clear();
    EXPECT_EQ(history.MemoryBytes(), 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST(DesignHistory, CleanMarkerFollowsTheSavedState) {
    enum Action { kRecord, kUndo, kRedo, kMarkClean, kClear };
    // Record always makes a new state, so a position reached again after it is another design.
    const struct {
        const char* name;
        std::size_t maxSteps;
        // In the branch case the save is at position 2; after an undo a new record reaches
        // position 2 again, so a marker that held only the number would wrongly say clean. In the
        // case with two steps at most, the third record drops step 0 to 1 and with it the saved
        // start: two undos stop at state 1, the third does nothing, and none of them is clean.
        // Clear keeps the marker only if the state shown at that moment is the saved one.
        std::vector<std::pair<Action, bool>> actions; // the action and IsClean after it
    } cases[] = {
        {"start, save, undo and redo back",
         8,
         {{kRecord, false},
          {kMarkClean, true},
          {kRecord, false},
          {kUndo, true},
          {kUndo, false},
          {kRedo, true},
          {kRedo, false},
          {kUndo, true}}},
        {"the start counts as saved", 8, {{kRecord, false}, {kUndo, true}, {kRedo, false}}},
        {"a new branch at the saved position is not the saved state",
         8,
         {{kRecord, false},
          {kRecord, false},
          {kMarkClean, true},
          {kUndo, false},
          {kRecord, false},
          {kUndo, false},
          {kRedo, false}}},
        {"a saved state dropped by the bound",
         2,
         {{kRecord, false},
          {kUndo, true},
          {kRedo, false},
          {kRecord, false},
          {kRecord, false},
          {kUndo, false},
          {kUndo, false},
          {kUndo, false}}},
        {"clear keeps a clean design clean",
         8,
         {{kRecord, false}, {kMarkClean, true}, {kClear, true}, {kRecord, false}, {kUndo, true}}},
        {"clear forgets a saved state elsewhere",
         8,
         {{kRecord, false},
          {kUndo, true},
          {kRedo, false},
          {kClear, false},
          {kRecord, false},
          {kUndo, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignHistory history(c.maxSteps);
        // A new history counts as clean before anything has been marked.
        EXPECT_TRUE(history.IsClean());
        // Grows with each record and does not go back on an undo, so each recorded end is a design
        // not seen before in that case. After an undo the recorded start is therefore not the
        // state just returned, and IsClean is expected to hold to the table all the same.
        float next = 0.0f;
        int index = 0;
        for (const auto& [action, clean] : c.actions) {
            switch (action) {
            case kRecord:
                history.Record(GridAt(next), GridAt(next + 1.0f));
                next += 1.0f;
                break;
            case kUndo:
                history.Undo();
                break;
            case kRedo:
                history.Redo();
                break;
            case kMarkClean:
                history.MarkClean();
                break;
            case kClear:
                history.Clear();
                break;
            }
            EXPECT_EQ(history.IsClean(), clean) << "after action " << index;
            ++index;
        }
    }
}

} // namespace
