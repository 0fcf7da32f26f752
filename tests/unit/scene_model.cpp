/*
 * Checks the scene model from its array container up to switching play on and off. The container
 * tests fix the index rules that the later ones lean on: records run from 0 to upper(), with a
 * spare at -1. StartedScene gives the startup block, while TwoPointsOneLink cuts it down to a
 * design small enough to work out by hand. The play tests pass such a scene to StartAnimation,
 * which fills scene.sim from scene.design, and then to StopAnimation, which returns to editing. A
 * RandomSequence is handed in by the caller, so its state outlives a single play.
 */
#include "scene/IndexedArray.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Record {
    int value = 0;
};

// An empty array has upper() -1, the index of the spare itself, so count() is upper() + 1 and
// iteration leaves the spare out.
TEST(IndexedArray, EmptyArrayHasOnlyTheSpare) {
    IndexedArray<Record> array;
    EXPECT_EQ(array.upper(), -1);
    EXPECT_EQ(array.count(), 0);
    EXPECT_FALSE(array.contains(0));
    array[-1].value = 7; // the spare exists even when the array is empty
    EXPECT_EQ(array.begin(), array.end());
}

TEST(IndexedArray, ResizeKeepsRecordsInRangeAndZeroesNewOnes) {
    IndexedArray<Record> array;
    array.rebuild(2);
    // Values become 9, 10, 11 and 12 at indices -1 to 2, so each kept record can be told from a
    // zeroed one. Shrinking to 1 drops the 12, and growing to 3 must not bring it back.
    for (int i = -1; i <= 2; ++i) {
        array[i].value = 10 + i;
    }
    array.resizeKeep(1);
    EXPECT_EQ(array.upper(), 1);
    EXPECT_EQ(array[-1].value, 9);
    EXPECT_EQ(array[1].value, 11);
    array.resizeKeep(3);
    EXPECT_EQ(array[1].value, 11);
    EXPECT_EQ(array[2].value, 0) << "a record dropped by shrinking comes back zeroed";
    EXPECT_EQ(array[3].value, 0);
    EXPECT_EQ(array.append(), 4);
    EXPECT_EQ(array[4].value, 0);
}

TEST(IndexedArray, RebuildZeroesEverythingIncludingTheSpare) {
    IndexedArray<Record> array;
    array.rebuild(1);
    array[-1].value = 5;
    array[0].value = 6;
    array.rebuild(3);
    for (int i = -1; i <= 3; ++i) {
        EXPECT_EQ(array[i].value, 0) << i;
    }
    // An upper index of -1 empties the array; the spare remains and is zeroed like the rest.
    array.rebuild(-1);
    EXPECT_EQ(array.upper(), -1);
    EXPECT_EQ(array[-1].value, 0);
}

Scene StartedScene() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return scene;
}

// The last indices follow from the block: 18 points, and one link for each pair, 18 * 17 / 2 =
// 153, so they end at 17 and 152.
TEST(Startup, BuildsTheDefaultBlockAndEditorState) {
    const Scene scene = StartedScene();
    EXPECT_EQ(scene.design.LastPoint(), 17);
    EXPECT_EQ(scene.design.LastLink(), 152);
    EXPECT_EQ(scene.settings.Friction, 2.0f);
    EXPECT_EQ(scene.settings.Gravity, 0.0004f);
    EXPECT_EQ(scene.design.LinkStiffness, 1.0f);
    EXPECT_EQ(scene.Editing, kTrue);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.SceneReady, kTrue);
    EXPECT_EQ(scene.editor.EditMode, kPointMode);
    EXPECT_EQ(scene.editor.HotPoint, -1);
    EXPECT_EQ(scene.editor.HotLink, -1);
    EXPECT_EQ(scene.editor.SelectedLink, -1);
    EXPECT_EQ(scene.sim.SimTime, 0.0f);
    for (const ScenePoint& p : scene.design.Points) {
        EXPECT_EQ(p.Alive, kTrue);
        EXPECT_EQ(p.GoalX, p.X);
        EXPECT_EQ(p.PosY, p.Y);
        EXPECT_EQ(p.VelX, 0.0f);
    }
    for (const SceneLink& link : scene.design.Links) {
        EXPECT_EQ(link.Alive, kTrue);
        EXPECT_EQ(link.Stiffness, 1.0f);
        EXPECT_EQ(link.IsMuscle, kFalse);
        EXPECT_GT(link.P1, link.P2) << "the higher index comes first";
    }
}

// The block has three columns of six points, 5 apart, starting at (5.5, 5.5). Index 11 is 6 * 1 +
// 5, so column 1, row 5: x = 5.5 + 5 = 10.5 and y = 5.5 + 25 = 30.5.
TEST(Startup, PointsRunDownEachColumn) {
    const Scene scene = StartedScene();
    struct Case {
        int index;
        float x, y;
    };
    for (const Case& c : {Case{0, 5.5f, 5.5f}, Case{5, 5.5f, 30.5f}, Case{6, 10.5f, 5.5f},
                          Case{11, 10.5f, 30.5f}, Case{17, 15.5f, 30.5f}}) {
        EXPECT_EQ(scene.design.Points[c.index].X, c.x) << c.index;
        EXPECT_EQ(scene.design.Points[c.index].Y, c.y) << c.index;
    }
}

TEST(Startup, LinksComeInPairOrderWithSinglePrecisionRestLengths) {
    const Scene scene = StartedScene();
    // Point i is linked to every lower j, and i * (i - 1) / 2 links come before its first. For the
    // pair (17, 16) that is 136 + 16 = 152, the last link.
    auto linkIndex = [](int i, int j) { return i * (i - 1) / 2 + j; };
    EXPECT_EQ(scene.design.Links[0].P1, 1);
    EXPECT_EQ(scene.design.Links[0].P2, 0);
    EXPECT_EQ(scene.design.Links[1].P1, 2);
    EXPECT_EQ(scene.design.Links[1].P2, 0);
    EXPECT_EQ(scene.design.Links[2].P1, 2);
    EXPECT_EQ(scene.design.Links[2].P2, 1);
    EXPECT_EQ(scene.design.Links[152].P1, 17);
    EXPECT_EQ(scene.design.Links[152].P2, 16);
    for (int i = 1; i <= 17; ++i) {
        for (int j = 0; j < i; ++j) {
            const SceneLink& link = scene.design.Links[linkIndex(i, j)];
            ASSERT_EQ(link.P1, i);
            ASSERT_EQ(link.P2, j);
        }
    }
    EXPECT_EQ(scene.design.Links[linkIndex(1, 0)].RestLength, 5.0f);
    // Points 7 and 0 lie 5 apart on both axes, hence the root of 50; points 17 and 0 lie 10 and 25
    // apart, hence 725. The comparison is exact, so the expected root is taken in double and
    // rounded to float once.
    EXPECT_EQ(scene.design.Links[linkIndex(7, 0)].RestLength, static_cast<float>(std::sqrt(50.0)));
    EXPECT_EQ(scene.design.Links[linkIndex(17, 0)].RestLength,
              static_cast<float>(std::sqrt(725.0)));
}

// The bar's middle means no gravity, and each unit away from it adds 1/25000: (60 - 50) / 25000 =
// 0.0004. With a maximum of 11 the middle is 5.5, so 5 gives -0.5; integer halving would give 0.
TEST(Startup, GravityFromTheDesignedBar) {
    EXPECT_EQ(GravityFromBar(60, 100), 0.0004f);
    EXPECT_EQ(GravityFromBar(60, 100), kDefaults.Gravity) << "the bar starts at the default";
    EXPECT_EQ(GravityFromBar(0, 100), -0.002f);
    EXPECT_EQ(GravityFromBar(100, 100), 0.002f);
    EXPECT_EQ(GravityFromBar(5, 11), static_cast<float>(-0.5 / 25000.0))
        << "the halving is fractional";
}

// The points differ by 3 and 4, so the link's length is 5. RestLength is left at zero and
// Stiffness set to 7, so a test can see that StartAnimation replaces both. PosX and PosY also stay
// zero, unlike X and Y, which shows whether a play has written to the design's points.
Scene TwoPointsOneLink() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    scene.design.Points.rebuild(1);
    scene.design.Points[0] = {};
    scene.design.Points[0].X = 1.5f;
    scene.design.Points[0].Y = 2.5f;
    scene.design.Points[1].X = 4.5f;
    scene.design.Points[1].Y = 6.5f;
    for (ScenePoint& p : scene.design.Points) {
        p.Alive = kTrue;
    }
    scene.design.Links.rebuild(0);
    scene.design.Links[0].P1 = 1;
    scene.design.Links[0].P2 = 0;
    scene.design.Links[0].Alive = kTrue;
    scene.design.Links[0].Stiffness = 7;
    return scene;
}

TEST(PlaySwitch, StartCopiesTheDesignAndGivesTinyRandomVelocities) {
    Scene scene = TwoPointsOneLink();
    scene.design.LinkStiffness = 3;
    scene.editor.Holding = kTrue;
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 3));
    EXPECT_EQ(scene.Editing, kFalse);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.Links[0].RestLength, 5.0f);
    EXPECT_EQ(scene.design.Links[0].Stiffness, 3.0f) << "every link gets LinkStiffness";
    ASSERT_EQ(scene.sim.Links.count(), 1);
    EXPECT_EQ(scene.sim.Links[0].RestLength, 5.0f);
    EXPECT_EQ(scene.sim.Links[0].Stiffness, 3.0f);
    EXPECT_EQ(scene.sim.Holding, kFalse);
    EXPECT_EQ(scene.design.Points[0].PosX, 0.0f) << "the design's records stay as they were";
    ASSERT_EQ(scene.sim.Points.count(), 2);
    for (const ScenePoint& p : scene.sim.Points) {
        EXPECT_EQ(p.PosX, p.X);
        EXPECT_EQ(p.GoalY, p.Y);
        // Only the sign is random, so the magnitude can be compared exactly.
        EXPECT_EQ(std::fabs(p.VelX), 0.00001f);
        EXPECT_EQ(std::fabs(p.VelY), 0.00001f);
    }
}

TEST(PlaySwitch, SignsContinueOneSequenceAcrossRuns) {
    // Flattens the velocities in point order, X before Y, so that comparing two vectors compares
    // the whole pattern of signs.
    auto velocities = [](const Scene& scene) {
        std::vector<float> v;
        for (const ScenePoint& p : scene.sim.Points) {
            v.push_back(p.VelX);
            v.push_back(p.VelY);
        }
        return v;
    };
    RandomSequence run;
    Scene scene = StartedScene();
    ASSERT_TRUE(StartAnimation(scene, run, 1));
    const auto firstPlay = velocities(scene);
    StopAnimation(scene);
    ASSERT_TRUE(StartAnimation(scene, run, 1));
    const auto secondPlay = velocities(scene);

    RandomSequence restarted;
    Scene other = StartedScene();
    ASSERT_TRUE(StartAnimation(other, restarted, 1));
    EXPECT_EQ(velocities(other), firstPlay) << "a restarted program draws the same signs";
    EXPECT_NE(secondPlay, firstPlay) << "a second Play continues the sequence";
}

TEST(PlaySwitch, RefusedWithoutTwoPointsOrALink) {
    RandomSequence random;
    Scene onePoint = TwoPointsOneLink();
    // Index 0 is the last one kept, which leaves a single point. The refusal must also leave the
    // scene in editing.
    onePoint.design.Points.resizeKeep(0);
    onePoint.design.Links.rebuild(-1);
    EXPECT_FALSE(StartAnimation(onePoint, random, 1));
    EXPECT_EQ(onePoint.Editing, kTrue);

    Scene noLink = TwoPointsOneLink();
    // Both points stay here, so the missing link alone causes the refusal.
    noLink.design.Links.rebuild(-1);
    EXPECT_FALSE(StartAnimation(noLink, random, 1));

    Scene empty;
    empty.Editing = kTrue;
    EXPECT_FALSE(StartAnimation(empty, random, 1));
}

TEST(PlaySwitch, StopRestartsTheClockAndReleasesThePoint) {
    Scene scene = TwoPointsOneLink();
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, 1));
    // These values stand for a play under way; the moved point is the simulation's own copy, which
    // stopping must not write back to the design.
    scene.sim.SimTime = 4;
    scene.sim.Holding = kTrue;
    scene.sim.Points[0].X = 99;
    StopAnimation(scene);
    EXPECT_EQ(scene.sim.SimTime, 0.0f);
    EXPECT_EQ(scene.Editing, kTrue);
    EXPECT_EQ(scene.sim.Holding, kFalse);
    EXPECT_EQ(scene.design.Points[0].X, 1.5f) << "the design is untouched";
}

TEST(RandomSequence, StaysInUnitIntervalAndRepeatsPerInstance) {
    RandomSequence a;
    RandomSequence b;
    // Both instances advance in step, so equal draws show that neither shares state with the
    // other. The range is half-open: 0 may occur, 1 may not.
    for (int i = 0; i < 1000; ++i) {
        const float r = a.Next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        ASSERT_EQ(r, b.Next());
    }
}

} // namespace
