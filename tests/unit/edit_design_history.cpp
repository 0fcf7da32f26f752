#include "edit/DesignHistory.h"
#include "edit/Selection.h"
#include "project/ProjectFile.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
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

// The design and labels a window holds, which undo and redo change in place.
bool UndoAt(DesignHistory& history, DesignSnapshot& at) {
    DesignLabels labels;
    if (!history.Undo(at.design, labels)) {
        return false;
    }
    at.filePath = labels.filePath;
    at.caption = labels.caption;
    return true;
}

bool RedoAt(DesignHistory& history, DesignSnapshot& at) {
    DesignLabels labels;
    if (!history.Redo(at.design, labels)) {
        return false;
    }
    at.filePath = labels.filePath;
    at.caption = labels.caption;
    return true;
}

// What one GridAt step to another holds: every such step holds the same.
std::size_t GridStepBytes() {
    DesignHistory history;
    history.Record(GridAt(0.0f), GridAt(1.0f));
    return history.MemoryBytes();
}

// A history of GridAt(0) -> GridAt(1) -> ... -> GridAt(records), and the design it left.
struct GridSession {
    DesignHistory history;
    DesignSnapshot at = GridAt(0.0f);

    GridSession(std::size_t maxSteps, std::size_t maxBytes, int records)
        : history(maxSteps, maxBytes) {
        for (int i = 1; i <= records; ++i) {
            RecordTo(GridAt(static_cast<float>(i)));
        }
    }
    bool RecordTo(DesignSnapshot next) {
        const bool recorded = history.Record(at, next);
        at = std::move(next);
        return recorded;
    }
};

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
        EXPECT_TRUE(history.Record(states[i - 1], states[i]));
    }
    DesignSnapshot at = states.back();
    enum Action { kUndo, kRedo };
    // After each action: the state the window must show (-1: the action gives nothing).
    const struct {
        Action action;
        int expected;
        std::size_t undoable;
    } steps[] = {
        {kRedo, -1, 5}, {kUndo, 4, 4}, {kUndo, 3, 3}, {kRedo, 4, 4},  {kUndo, 3, 3},
        {kUndo, 2, 2},  {kUndo, 1, 1}, {kUndo, 0, 0}, {kUndo, -1, 0}, {kRedo, 1, 1},
        {kRedo, 2, 2},  {kRedo, 3, 3}, {kRedo, 4, 4}, {kRedo, 5, 5},  {kRedo, -1, 5},
    };
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "action " << index++);
        const DesignSnapshot was = at;
        const bool done = s.action == kUndo ? UndoAt(history, at) : RedoAt(history, at);
        EXPECT_EQ(history.UndoCount(), s.undoable);
        EXPECT_EQ(history.CanUndo(), s.undoable > 0);
        EXPECT_EQ(history.CanRedo(), s.undoable < states.size() - 1);
        if (s.expected < 0) {
            EXPECT_FALSE(done);
            EXPECT_TRUE(SameSnapshot(at, was)) << "nothing to do changes nothing";
            continue;
        }
        ASSERT_TRUE(done);
        const DesignSnapshot& want = states[static_cast<std::size_t>(s.expected)];
        EXPECT_TRUE(SameSnapshot(at, want));
        EXPECT_EQ(at.filePath, want.filePath);
        EXPECT_EQ(at.caption, want.caption);
        EXPECT_EQ(FileBytes(at), FileBytes(want)) << "a save writes the bytes it wrote then";
    }
}

TEST(DesignHistory, RecordAfterUndoDropsTheRedoSteps) {
    GridSession session(kDefaultHistorySteps, kDefaultHistoryBytes, 3);
    DesignHistory& history = session.history;
    UndoAt(history, session.at);
    UndoAt(history, session.at);
    ASSERT_TRUE(SameSnapshot(session.at, GridAt(1.0f)));
    session.RecordTo(GridAt(10.0f));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(RedoAt(history, session.at));
    EXPECT_EQ(history.StepCount(), 2u);
    EXPECT_EQ(history.MemoryBytes(), 2 * GridStepBytes());
    EXPECT_TRUE(UndoAt(history, session.at));
    EXPECT_TRUE(SameSnapshot(session.at, GridAt(1.0f)));
    EXPECT_TRUE(RedoAt(history, session.at));
    EXPECT_TRUE(SameSnapshot(session.at, GridAt(10.0f)));
}

TEST(DesignHistory, BoundsDropTheOldestStepsAndKeepTheLatest) {
    const std::size_t one = GridStepBytes();
    const struct {
        const char* name;
        std::size_t maxSteps;
        std::size_t maxBytes;
        int records;      // consecutive steps 0 -> 1 -> 2 ...
        std::size_t kept; // steps left, the latest ones
    } cases[] = {
        {"within both bounds", 10, 100 * one, 6, 6},
        {"step bound", 3, 100 * one, 6, 3},
        {"one step at least", 0, 100 * one, 4, 1},
        {"byte bound", 100, 4 * one, 6, 4},
        {"byte bound one byte short", 100, 4 * one - 1, 6, 3},
        {"both bounds, the tighter wins", 2, 4 * one, 6, 2},
        {"a step larger than the budget", 100, 1, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridSession session(c.maxSteps, c.maxBytes, c.records);
        DesignHistory& history = session.history;
        ASSERT_EQ(history.StepCount(), c.kept);
        EXPECT_EQ(history.MemoryBytes(), c.kept * one);
        for (std::size_t k = 0; k < c.kept; ++k) {
            ASSERT_TRUE(UndoAt(history, session.at));
            EXPECT_TRUE(SameSnapshot(session.at, GridAt(static_cast<float>(c.records - 1 - k))));
        }
        EXPECT_FALSE(history.CanUndo());
        EXPECT_EQ(history.MemoryBytes(), c.kept * one) << "undo swaps one record for another";
    }
}

TEST(DesignHistory, DefaultBoundsHoldManyStepsOfAnOrdinaryDesign) {
    DesignHistory history;
    Scene scene = DefaultScene();
    for (int i = 0; i < 600; ++i) {
        DesignSnapshot before = Snapshot(scene);
        scene.design.Points[i % 18].X += 1.0f;
        history.Record(before, Snapshot(scene));
    }
    EXPECT_EQ(history.StepCount(), kDefaultHistorySteps);
}

// One edit costs what it touched: a point moved in a large design holds what it holds in a
// small one. A design replaced whole holds the design it replaced, and costs nothing more while
// the new one is the window's. Nothing changed is no step.
TEST(DesignHistory, AStepHoldsWhatChanged) {
    const auto moveCost = [](int columns) {
        Scene scene = GridScene(columns, columns, 1.0f);
        DesignSnapshot before = Snapshot(scene);
        scene.design.Points[columns + 1].Y += 0.5f;
        DesignHistory history;
        history.Record(before, Snapshot(scene));
        return history.MemoryBytes();
    };
    EXPECT_EQ(moveCost(100), moveCost(4));

    DesignHistory history;
    const DesignSnapshot large = Snapshot(GridScene(100, 100, 1.0f));
    const DesignSnapshot small = Snapshot(DefaultScene());
    EXPECT_TRUE(history.Record(small, large)); // a Load of the large design
    EXPECT_LT(history.MemoryBytes(), SnapshotBytes(large) / 10);
    EXPECT_LE(history.MemoryBytes(), SnapshotBytes(small) + 2048);
    DesignSnapshot at = large;
    UndoAt(history, at);
    EXPECT_GE(history.MemoryBytes(), SnapshotBytes(large)) << "the large design waits for redo";
    RedoAt(history, at);
    EXPECT_TRUE(SameSnapshot(at, large));
    EXPECT_LE(history.MemoryBytes(), SnapshotBytes(small) + 2048);

    EXPECT_FALSE(history.Record(large, large));
    EXPECT_EQ(history.StepCount(), 1u);
    DesignSnapshot renamed = large;
    renamed.filePath = "/tmp/large.sv2"; // Save As changes the labels alone
    EXPECT_TRUE(history.Record(large, renamed));
    history.Clear();
    EXPECT_EQ(history.MemoryBytes(), 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

// The window's bounds on a large design (32768 points, the most links can name, and 200,000
// links): every one of 500 one-click edits stays, a point deleted with its dozen links
// included, within a few hundred kilobytes besides the links' tuning, and undoing them all
// gives back the first bytes.
TEST(DesignHistory, DefaultBoundsKeepEveryOneClickStepOfALargeDesign) {
    Scene scene = RandomLinksScene(kMaxPoints, 200000, 2027);
    const std::vector<std::uint8_t> first = FileBytes(Snapshot(scene));
    DesignHistory history;
    for (int i = 0; i < 500; ++i) {
        const Design before = scene.design;
        const int point = i * 7919 % scene.design.Points.count();
        switch (i % 4) {
        case 0:
            scene.design.Points[point].X += 1;
            break;
        case 1:
            ToggleMark(scene, point);
            break;
        case 2:
            AddPoint(scene, 3.5f, 4.5f);
            break;
        default:
            DeleteMarked(scene);
            break;
        }
        ASSERT_TRUE(history.Record(before, {}, scene.design, {})) << "edit " << i;
    }
    EXPECT_EQ(history.StepCount(), 500u);
    // The links' tuning, which the history keeps once, and the steps.
    const std::size_t tuning =
        sizeof(LinkTuning) * static_cast<std::size_t>(scene.design.Links.count());
    EXPECT_LT(history.MemoryBytes(), tuning + (std::size_t{500} << 10));
    DesignLabels labels;
    while (history.Undo(scene.design, labels)) {
    }
    EXPECT_EQ(FileBytes(Snapshot(scene)), first);
}

// Play and the stiffness and rate bars change the design without a step. Undo and redo must
// give what whole snapshots of the design before and after every step gave: the design each
// step started from or left, those changes dropped, or kept where a step recorded after them
// started from them. A seeded mix of edits, Play, the bars, undo and redo, against such a
// history of whole snapshots.
TEST(DesignHistory, ChangesOutsideStepsComeBackAsWholeSnapshotsGaveThem) {
    struct SnapshotHistory {
        std::vector<std::pair<Design, Design>> steps;
        std::size_t position = 0;
    } whole;
    DesignHistory history;
    Scene scene = WalkerScene();
    scene.Editing = kTrue;
    RandomSequence random;
    std::mt19937 draw(2027);
    const auto any = [&](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
    int undone = 0;
    int redone = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(testing::Message() << "action " << i);
        const int action = any(8);
        if (action <= 1) {
            const Design before = scene.design;
            if (action == 0) {
                scene.design.Points[any(scene.design.Points.count())].X += 1;
            } else {
                AddPoint(scene, 2.5f + any(100), 3.5f);
                AddLink(scene, any(scene.design.Points.count() - 1), scene.design.LastPoint());
            }
            ASSERT_TRUE(history.Record(before, {}, scene.design, {}));
            whole.steps.resize(whole.position);
            whole.steps.emplace_back(before, scene.design);
            ++whole.position;
        } else if (action == 2) {
            ASSERT_TRUE(StartAnimation(scene, random, 0.5f + any(20)));
            StopAnimation(scene);
        } else if (action == 3) {
            SetLinkStiffness(scene, static_cast<float>(any(30)));
            scene.design.MuscleRate = static_cast<float>(any(10)) / 4;
        } else {
            const bool undo = action <= 5;
            DesignLabels labels;
            const bool done =
                undo ? history.Undo(scene.design, labels) : history.Redo(scene.design, labels);
            const bool can = undo ? whole.position > 0 : whole.position < whole.steps.size();
            ASSERT_EQ(done, can);
            if (!can) {
                continue;
            }
            const Design& want =
                undo ? whole.steps[--whole.position].first : whole.steps[whole.position++].second;
            ASSERT_TRUE(SameDesign(scene.design, want)) << (undo ? "undo" : "redo");
            ++(undo ? undone : redone);
        }
    }
    EXPECT_GT(undone, 40);
    EXPECT_GT(redone, 40);
}

TEST(DesignHistory, CleanMarkerFollowsTheSavedState) {
    enum Action { kRecord, kUndo, kRedo, kMarkClean, kClear };
    // Record always makes a new state, so a position reached again after it is another design.
    const struct {
        const char* name;
        std::size_t maxSteps;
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
        GridSession session(c.maxSteps, kDefaultHistoryBytes, 0);
        DesignHistory& history = session.history;
        EXPECT_TRUE(history.IsClean());
        float next = 0.0f;
        int index = 0;
        for (const auto& [action, clean] : c.actions) {
            switch (action) {
            case kRecord:
                next += 1.0f;
                session.RecordTo(GridAt(next));
                break;
            case kUndo:
                UndoAt(history, session.at);
                break;
            case kRedo:
                RedoAt(history, session.at);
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
