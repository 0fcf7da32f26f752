// The phases over a scene and the sub-step loop of one tick.

#include "sim/Kernels.h"
#include "sim/Phases.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A running simulation and the input of its ticks.
struct SimRun {
    SimulationState sim;
    TickInput input;
};

// Two linked points and a loose third, in the middle of the arena.
SimRun MakeSmallScene() {
    SimRun scene;
    // The argument is the highest index, not the count: 2 gives points 0 to 2, and the 0 given to
    // the links below gives one link.
    scene.sim.Points.rebuild(2);
    const float xs[] = {40, 52, 70};
    for (int i = 0; i <= 2; ++i) {
        ScenePoint& p = scene.sim.Points[i];
        p.X = p.PosX = p.GoalX = xs[i];
        p.Y = p.PosY = p.GoalY = 50;
        p.Alive = kTrue;
    }
    scene.sim.Links.rebuild(0);
    SceneLink& link = scene.sim.Links[0];
    link.P1 = 0;
    link.P2 = 1;
    // The ends start 12 apart, so this link is stretched by 2 and pulls from the first sub-step,
    // while point 2 belongs to no link.
    link.RestLength = 10;
    link.Stiffness = 1;
    link.Alive = kTrue;
    scene.input.Friction = 2;
    scene.input.Gravity = 0;
    return scene;
}

bool SameBits(float a, float b) {
    // Unlike ==, this tells 0 from -0 and accepts a not-a-number that equals itself bit for bit.
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool SameBits(const ScenePoint& a, const ScenePoint& b) {
    // X, Y and Alive are left out: a difference in them alone goes unnoticed.
    return SameBits(a.PosX, b.PosX) && SameBits(a.PosY, b.PosY) && SameBits(a.VelX, b.VelX) &&
           SameBits(a.VelY, b.VelY) && SameBits(a.GoalX, b.GoalX) && SameBits(a.GoalY, b.GoalY) &&
           a.GoalCount == b.GoalCount;
}

TEST(TimerTick, RunsSettingPlusOneSubSteps) {
    struct Case {
        int setting;
        int subSteps;
    };
    // A negative setting counts as 0, so -3 still runs one sub-step.
    const Case cases[] = {{0, 1}, {1, 2}, {10, 11}, {100, 101}, {-3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SubStepsPerTick(c.setting), c.subSteps);
        SimRun scene = MakeSmallScene();
        scene.input.MuscleRate = 1; // SimTime counts the sub-steps exactly
        scene.input.SubStepSetting = c.setting;
        TickEngine engine(HardwareThreads());
        engine.Run(scene.sim, scene.input);
        EXPECT_EQ(scene.sim.SimTime, static_cast<float>(c.subSteps)) << c.setting;
        EXPECT_EQ(scene.sim.SubStep, 0);
    }
}

TEST(TimerTick, AdvancesTheClockInSinglesAfterEverySubStep) {
    SimRun scene = MakeSmallScene();
    scene.input.MuscleRate = 0.01f;
    scene.input.SubStepSetting = 10;
    TickEngine engine(HardwareThreads());
    engine.Run(scene.sim, scene.input);
    float expected = 0;
    // The sum is repeated in singles because 11 * 0.01f rounds once, not after each step, and
    // could miss the exact comparison.
    for (int i = 0; i < 11; ++i) {
        expected += 0.01f;
    }
    EXPECT_EQ(scene.sim.SimTime, expected);
    EXPECT_NEAR(scene.sim.SimTime, 0.11, 1e-6);
}

TEST(TimerTick, LoosePointMovesByItsVelocity) {
    SimRun scene = MakeSmallScene();
    // The results are read through this reference, so the ticks must leave the point where it is
    // stored.
    ScenePoint& loose = scene.sim.Points[2];
    loose.VelX = 0.25f;
    loose.VelY = -0.5f;
    TickEngine engine(HardwareThreads());
    for (int tick = 1; tick <= 4; ++tick) {
        scene.input.SubStepSetting = 1;
        engine.Run(scene.sim, scene.input);
        // Setting 1 runs two sub-steps a tick, so after tick 4 the goal is 70 + 0.25 * 8 = 72.
        // These values are exact in binary, which allows EXPECT_EQ.
        EXPECT_EQ(loose.GoalX, 70 + 0.25f * 2 * tick);
        EXPECT_EQ(loose.GoalY, 50 - 0.5f * 2 * tick);
        EXPECT_EQ(loose.VelX, 0.25f);
        EXPECT_EQ(loose.VelY, -0.5f);
        EXPECT_EQ(loose.GoalCount, 0);
    }
}

TEST(TimerTick, GravityAcceleratesALoosePointUpToTheClamp) {
    SimRun scene = MakeSmallScene();
    scene.input.Gravity = 0.5f;
    ScenePoint& loose = scene.sim.Points[2];
    loose.PosY = loose.GoalY = 10;
    // Setting 0 makes each entry one sub-step. Gravity adds 0.5 at a time until 2, and the
    // repeated 2s show that the clamp holds.
    const float expectedVel[] = {0, 0.5f, 1, 1.5f, 2, 2, 2};
    TickEngine engine(HardwareThreads());
    for (float vel : expectedVel) {
        scene.input.SubStepSetting = 0;
        engine.Run(scene.sim, scene.input);
        // The integration sees the gravity of the sub-step before.
        EXPECT_EQ(loose.VelY, vel);
    }
}

TEST(PullHeldPoint, TouchesNothingUnlessHolding) {
    SimRun scene = MakeSmallScene();
    // Holding keeps its default here, so a valid point and a distant target must still have no
    // effect.
    scene.input.HeldPoint = 1;
    scene.input.DragTargetX = 100;
    const SimRun before = scene;
    PullHeldPoint(scene.sim, scene.input);
    EXPECT_TRUE(SameBits(scene.sim.Points[1], before.sim.Points[1]));

    scene.input.Holding = kTrue;
    scene.input.HeldPoint = 3; // names no point
    PullHeldPoint(scene.sim, scene.input);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(SameBits(scene.sim.Points[i], before.sim.Points[i]));
    }

    scene.input.HeldPoint = 1;
    PullHeldPoint(scene.sim, scene.input);
    // The point keeps 200 parts of its own position to one part of the target: 10500 / 201, about
    // 52.24, computed in double and rounded once.
    EXPECT_EQ(scene.sim.Points[1].PosX, static_cast<float>((200.0 * 52 + 100) / 201));
}

TEST(RelaxLinks, SumsEveryLinkIntoBothEnds) {
    SimRun scene = MakeSmallScene();
    scene.sim.Links.resizeKeep(2);
    scene.sim.Links[1] = scene.sim.Links[0];
    scene.sim.Links[1].P2 = 2;
    scene.sim.Links[2] = scene.sim.Links[0];
    scene.sim.Links[2].P2 = 30000; // from a damaged file: skipped, not read
    // DriveMuscles, which writes TargetLength, does not run in this test, so the lengths are set
    // by hand.
    for (SceneLink& link : scene.sim.Links) {
        link.TargetLength = link.RestLength;
    }
    // RelaxLinks adds to the goals, which still hold the starting positions, so they must be
    // cleared first.
    ResetGoals(scene.sim);
    RelaxLinks(scene.sim);
    // Link 2 also starts at point 0, but its bad end drops the whole link, so the count is 2, not
    // 3.
    EXPECT_EQ(scene.sim.Points[0].GoalCount, 2);
    EXPECT_EQ(scene.sim.Points[1].GoalCount, 1);
    EXPECT_EQ(scene.sim.Points[2].GoalCount, 1);

    ScenePoint a = scene.sim.Points[0], b = scene.sim.Points[1], c = scene.sim.Points[2];
    // The copies already carry the sums of RelaxLinks and must start again from zero.
    a.GoalX = a.GoalY = b.GoalX = b.GoalY = c.GoalX = c.GoalY = 0;
    a.GoalCount = b.GoalCount = c.GoalCount = 0;
    // Same order as the links, since float sums depend on order and the comparison is by bits.
    AddLinkGoals(a, b, 10, 1);
    AddLinkGoals(a, c, 10, 1);
    EXPECT_TRUE(SameBits(scene.sim.Points[0], a));
    EXPECT_TRUE(SameBits(scene.sim.Points[1], b));
    EXPECT_TRUE(SameBits(scene.sim.Points[2], c));
}

TEST(DriveMuscles, UsesTheClockOfTheSubStep) {
    SimRun scene = MakeSmallScene();
    scene.sim.Links[0].IsMuscle = kTrue;
    scene.sim.Links[0].MuscleBias = 0.5f;
    scene.sim.SimTime = 0;
    DriveMuscles(scene.sim);
    // With sine 0 the length is (0 - 0.5 + 1.5) * 10 = 10; at a quarter turn, below, it is (0.5 -
    // 0.5 + 1.5) * 10 = 15.
    EXPECT_FLOAT_EQ(scene.sim.Links[0].TargetLength, 10);
    scene.sim.SimTime = 1.5707964f;
    DriveMuscles(scene.sim);
    EXPECT_FLOAT_EQ(scene.sim.Links[0].TargetLength, 15);
}

TEST(TimerTick, EmptySceneRunsWithoutRecords) {
    SimRun scene;
    scene.input.MuscleRate = 0.5f;
    scene.input.SubStepSetting = 2;
    TickEngine engine(HardwareThreads());
    engine.Run(scene.sim, scene.input);
    // The clock advances even without points or links: three sub-steps of 0.5.
    EXPECT_EQ(scene.sim.SimTime, 1.5f);
}

} // namespace
