// The phases over a scene and the sub-step loop of one tick.

#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/Kernels.h"
#include "sim/Phases.h"
#include "sim/Tick.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Two linked points and a loose third, in the middle of the arena.
Scene MakeSmallScene() {
    Scene scene;
    scene.Points.rebuild(2);
    const float xs[] = {40, 52, 70};
    for (int i = 0; i <= 2; ++i) {
        ScenePoint& p = scene.Points[i];
        p.X = p.PosX = p.GoalX = xs[i];
        p.Y = p.PosY = p.GoalY = 50;
        p.Alive = kTrue;
    }
    scene.Links.rebuild(0);
    SceneLink& link = scene.Links[0];
    link.P1 = 0;
    link.P2 = 1;
    link.RestLength = 10;
    link.Stiffness = 1;
    link.Alive = kTrue;
    scene.Friction = 2;
    scene.Gravity = 0;
    return scene;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool SameBits(const ScenePoint& a, const ScenePoint& b) {
    return SameBits(a.PosX, b.PosX) && SameBits(a.PosY, b.PosY) && SameBits(a.VelX, b.VelX) &&
           SameBits(a.VelY, b.VelY) && SameBits(a.GoalX, b.GoalX) && SameBits(a.GoalY, b.GoalY) &&
           a.GoalCount == b.GoalCount;
}

TEST(RunTick, RunsSettingPlusOneSubSteps) {
    struct Case {
        int setting;
        int subSteps;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {10, 11}, {100, 101}, {-3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SubStepsPerTick(c.setting), c.subSteps);
        Scene scene = MakeSmallScene();
        scene.MuscleRate = 1; // SimTime counts the sub-steps exactly
        RunTick(scene, c.setting);
        EXPECT_EQ(scene.SimTime, static_cast<float>(c.subSteps)) << c.setting;
        EXPECT_EQ(scene.SubStep, 0);
    }
}

TEST(RunTick, AdvancesTheClockInSinglesAfterEverySubStep) {
    Scene scene = MakeSmallScene();
    scene.MuscleRate = 0.01f;
    RunTick(scene, 10);
    float expected = 0;
    for (int i = 0; i < 11; ++i) {
        expected += 0.01f;
    }
    EXPECT_EQ(scene.SimTime, expected);
    EXPECT_NEAR(scene.SimTime, 0.11, 1e-6);
}

TEST(RunTick, IsTheSubStepPhasesInOrder) {
    Scene byTick;
    RunStartup(byTick, StartupParameters{});
    byTick.Links[3].IsMuscle = kTrue;
    byTick.Links[3].MuscleBias = 0.2f;
    byTick.MuscleRate = 0.03f;
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(byTick, random, 1));
    byTick.Holding = kTrue;
    byTick.HeldPoint = 5;
    byTick.DragTargetX = 90;
    byTick.DragTargetY = 20;
    Scene byPhases = byTick;

    for (int tick = 0; tick < 20; ++tick) {
        RunTick(byTick, 3);
        for (int s = 0; s < 4; ++s) {
            DriveMuscles(byPhases);
            PullHeldPoint(byPhases);
            Integrate(byPhases);
            ResetGoals(byPhases);
            RelaxLinks(byPhases);
            AverageGoals(byPhases);
            ApplyBoundaries(byPhases);
            byPhases.SimTime += byPhases.MuscleRate;
        }
    }
    EXPECT_EQ(byTick.SimTime, byPhases.SimTime);
    for (int i = 0; i <= byTick.LastPoint(); ++i) {
        EXPECT_TRUE(SameBits(byTick.Points[i], byPhases.Points[i])) << i;
    }
    for (int j = 0; j <= byTick.LastLink(); ++j) {
        EXPECT_EQ(byTick.Links[j].TargetLength, byPhases.Links[j].TargetLength) << j;
    }
    // The held point went toward the pointer.
    EXPECT_GT(byTick.Points[5].GoalX, byTick.Points[5].X);
}

TEST(RunTick, LoosePointMovesByItsVelocity) {
    Scene scene = MakeSmallScene();
    ScenePoint& loose = scene.Points[2];
    loose.VelX = 0.25f;
    loose.VelY = -0.5f;
    for (int tick = 1; tick <= 4; ++tick) {
        RunTick(scene, 1);
        EXPECT_EQ(loose.GoalX, 70 + 0.25f * 2 * tick);
        EXPECT_EQ(loose.GoalY, 50 - 0.5f * 2 * tick);
        EXPECT_EQ(loose.VelX, 0.25f);
        EXPECT_EQ(loose.VelY, -0.5f);
        EXPECT_EQ(loose.GoalCount, 0);
    }
}

TEST(RunTick, GravityAcceleratesALoosePointUpToTheClamp) {
    Scene scene = MakeSmallScene();
    scene.Gravity = 0.5f;
    ScenePoint& loose = scene.Points[2];
    loose.PosY = loose.GoalY = 10;
    const float expectedVel[] = {0, 0.5f, 1, 1.5f, 2, 2, 2};
    for (float vel : expectedVel) {
        RunTick(scene, 0);
        // The integration sees the gravity of the sub-step before.
        EXPECT_EQ(loose.VelY, vel);
    }
}

TEST(PullHeldPoint, TouchesNothingUnlessHolding) {
    Scene scene = MakeSmallScene();
    scene.HeldPoint = 1;
    scene.DragTargetX = 100;
    const Scene before = scene;
    PullHeldPoint(scene);
    EXPECT_TRUE(SameBits(scene.Points[1], before.Points[1]));

    scene.Holding = kTrue;
    scene.HeldPoint = 3; // names no point
    PullHeldPoint(scene);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(SameBits(scene.Points[i], before.Points[i]));
    }

    scene.HeldPoint = 1;
    PullHeldPoint(scene);
    EXPECT_EQ(scene.Points[1].PosX, static_cast<float>((200.0 * 52 + 100) / 201));
}

TEST(RelaxLinks, SumsEveryLinkIntoBothEnds) {
    Scene scene = MakeSmallScene();
    scene.Links.resizeKeep(2);
    scene.Links[1] = scene.Links[0];
    scene.Links[1].P2 = 2;
    scene.Links[2] = scene.Links[0];
    scene.Links[2].P2 = 30000; // from a damaged file: skipped, not read
    for (SceneLink& link : scene.Links) {
        link.TargetLength = link.RestLength;
    }
    ResetGoals(scene);
    RelaxLinks(scene);
    EXPECT_EQ(scene.Points[0].GoalCount, 2);
    EXPECT_EQ(scene.Points[1].GoalCount, 1);
    EXPECT_EQ(scene.Points[2].GoalCount, 1);

    ScenePoint a = scene.Points[0], b = scene.Points[1], c = scene.Points[2];
    a.GoalX = a.GoalY = b.GoalX = b.GoalY = c.GoalX = c.GoalY = 0;
    a.GoalCount = b.GoalCount = c.GoalCount = 0;
    AddLinkGoals(a, b, 10, 1);
    AddLinkGoals(a, c, 10, 1);
    EXPECT_TRUE(SameBits(scene.Points[0], a));
    EXPECT_TRUE(SameBits(scene.Points[1], b));
    EXPECT_TRUE(SameBits(scene.Points[2], c));
}

TEST(DriveMuscles, UsesTheClockOfTheSubStep) {
    Scene scene = MakeSmallScene();
    scene.Links[0].IsMuscle = kTrue;
    scene.Links[0].MuscleBias = 0.5f;
    scene.SimTime = 0;
    DriveMuscles(scene);
    EXPECT_FLOAT_EQ(scene.Links[0].TargetLength, 10);
    scene.SimTime = 1.5707964f;
    DriveMuscles(scene);
    EXPECT_FLOAT_EQ(scene.Links[0].TargetLength, 15);
}

TEST(RunTick, EmptySceneRunsWithoutRecords) {
    Scene scene;
    scene.MuscleRate = 0.5f;
    RunTick(scene, 2);
    EXPECT_EQ(scene.SimTime, 1.5f);
}

} // namespace
