// The locomotion metrics over runs whose motion is known by hand and over states built tick by
// tick: travel, speed, travel per cycle, strain, extremes, walls and non-finite runs.

#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/Geometry.h"
#include "sim/LocomotionMetrics.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

void Place(ScenePoint& p, float x, float y, float velX = 0, float velY = 0) {
    p.X = p.PosX = p.GoalX = x;
    p.Y = p.PosY = p.GoalY = y;
    p.VelX = velX;
    p.VelY = velY;
    p.Alive = kTrue;
}

void Link(SimulationState& sim, int j, int p1, int p2, float restLength) {
    SceneLink& link = sim.Links[j];
    link.P1 = static_cast<std::int16_t>(p1);
    link.P2 = static_cast<std::int16_t>(p2);
    link.RestLength = restLength;
    link.TargetLength = restLength;
    link.Stiffness = 1;
    link.Alive = kTrue;
}

// Two points no link touches, one sub-step a tick. Such a point keeps its velocity in x and
// gains the gravity g in y every sub-step after the first (Kernels.h: IntegratePoint, then
// AverageGoal moves the goal g below the prediction), so after k sub-steps
//     x_k = x_0 + k vx,   y_k = y_0 + k vy + g (k - 1)(k + 2) / 2.
// With g = 1/64 and velocities of a few eighths every value is a single, exactly.
TEST(LocomotionMetrics, FreePointsMatchTheirMotionWorkedOutByHand) {
    constexpr float g = 1.0f / 64;
    struct Start {
        float x, y, vx, vy;
    };
    const Start starts[] = {{40, 25, 0.25f, 0}, {60, 30, -0.125f, -0.5f}};
    SimulationState sim;
    sim.Points.rebuild(1);
    for (int i = 0; i < 2; ++i) {
        Place(sim.Points[i], starts[i].x, starts[i].y, starts[i].vx, starts[i].vy);
    }
    TickInput input;
    input.SubStepSetting = 0;
    input.Friction = 2;
    input.Gravity = g;
    input.MuscleRate = 0.25f;

    LocomotionMetrics metrics(sim);
    TickEngine engine(HardwareThreads());
    for (int k = 1; k <= 64; ++k) {
        engine.Run(sim, input);
        metrics.AfterTick(sim);
        for (int i = 0; i < 2; ++i) {
            const Start& s = starts[i];
            ASSERT_EQ(sim.Points[i].PosX, s.x + k * s.vx) << "tick " << k << " point " << i;
            ASSERT_EQ(sim.Points[i].PosY, s.y + k * s.vy + g * (k - 1) * (k + 2) / 2)
                << "tick " << k << " point " << i;
        }
    }

    // Point 0 ends at (56, 57.484375), point 1 at (52, 30.484375). Point 1 rises until its
    // velocity -0.5 + (k - 1) g turns: y_31 = y_32 = 22.234375, and the earlier tick is kept.
    const LocomotionReport r = metrics.Report();
    EXPECT_EQ(r.ticks, 64);
    EXPECT_EQ(r.points, 2);
    EXPECT_EQ(r.startCentreX, 50);
    EXPECT_EQ(r.startCentreY, 27.5);
    EXPECT_EQ(r.endCentreX, 54);
    EXPECT_EQ(r.endCentreY, 43.984375);
    EXPECT_EQ(r.travelX, 4);
    EXPECT_EQ(r.travelY, 16.484375); // positive: the centre went down
    ASSERT_TRUE(r.meanSpeedX);
    EXPECT_EQ(*r.meanSpeedX, 4); // 4 units in 64 ticks, one second
    // The clock moved 64 x 0.25 = 16, 16 / (2 pi) cycles, so each cycle carried it pi / 2.
    EXPECT_DOUBLE_EQ(r.muscleCycles, 16 / (2 * std::numbers::pi));
    ASSERT_TRUE(r.travelPerCycle);
    EXPECT_DOUBLE_EQ(*r.travelPerCycle, std::numbers::pi / 2);
    EXPECT_FALSE(r.peakStrain); // no links
    ASSERT_TRUE(r.highest);
    EXPECT_EQ(r.highest->value, 22.234375);
    EXPECT_EQ(r.highest->index, 1);
    EXPECT_EQ(r.highest->tick, 31);
    ASSERT_TRUE(r.lowest);
    EXPECT_EQ(r.lowest->value, 57.484375);
    EXPECT_EQ(r.lowest->index, 0);
    EXPECT_EQ(r.lowest->tick, 64);
    EXPECT_FALSE(r.firstNonFiniteTick);
    EXPECT_FALSE(r.firstWallTouch);
}

// A run with no tick after Play and a clock that stands still: no speed, no travel per cycle.
TEST(LocomotionMetrics, NoTickAndAStillClockLeaveSpeedAndPerCycleAbsent) {
    SimulationState sim;
    sim.Points.rebuild(1);
    Place(sim.Points[0], 10, 20);
    Place(sim.Points[1], 30, 40);
    LocomotionMetrics metrics(sim);
    LocomotionReport r = metrics.Report();
    EXPECT_EQ(r.ticks, 0);
    EXPECT_EQ(r.travelX, 0);
    EXPECT_FALSE(r.meanSpeedX);
    EXPECT_FALSE(r.travelPerCycle);

    sim.Points[0].PosX = 14; // moved by 2 on average, the clock still at 0
    metrics.AfterTick(sim);
    r = metrics.Report();
    EXPECT_EQ(r.travelX, 2);
    ASSERT_TRUE(r.meanSpeedX);
    EXPECT_EQ(*r.meanSpeedX, 128);
    EXPECT_EQ(r.muscleCycles, 0);
    EXPECT_FALSE(r.travelPerCycle);
}

// States set by hand tick after tick. Links 0 (0-1, rest 10) and 1 (1-2, rest 5) lie along the
// axes, so their lengths are exact; the others must never count: a zero rest length, an end
// beyond the points, the end -1 (the spare record, a real record of the array at (0, 0)) and a
// negative rest length.
TEST(LocomotionMetrics, PeakStrainAndExtremesNameTheirRecordAndTick) {
    SimulationState sim;
    sim.Points.rebuild(3);
    sim.Links.rebuild(5);
    Link(sim, 0, 0, 1, 10);
    Link(sim, 1, 1, 2, 5);
    Link(sim, 2, 2, 3, 0);
    Link(sim, 3, 0, 7, 1);
    Link(sim, 4, -1, 0, 1);
    Link(sim, 5, 3, 0, -0.5f);

    // Point 0 at (p0x, 50), 1 at (30, 50), 2 at (30, p2y), 3 at (40, p3y), and the records
    // after that tick: the peak strain's value, link and tick, the highest and the lowest point
    // with their ticks.
    struct Tick {
        float p0x, p2y, p3y;
        double strain;
        int strainLink, strainTick;
        float highestY;
        int highestPoint, highestTick;
        float lowestY;
        int lowestPoint, lowestTick;
    };
    const float justBelow17 = std::nextafter(17.0f, 0.0f); // 17 - 2^-19
    const Tick ticks[] = {
        // Every strain 0, link 0 first; y 50 for points 0 and 1, the lower index kept.
        {20, 55, 60, 0, 0, 0, 50, 0, 0, 60, 3, 0},
        {18, 55, 70, 0.2, 0, 1, 50, 0, 0, 70, 3, 1},    // link 0 at 12; point 3 down to 70
        {20, 53.5f, 40, 0.3, 1, 2, 40, 3, 2, 70, 3, 1}, // link 1 at 3.5; point 3 up to 40
        {17, 53.5f, 40, 0.3, 1, 2, 40, 3, 2, 70, 3, 1}, // link 0 at 13, y 40 again: ties, kept
        // Link 0 at 13 + 2^-19, a strain just beyond 0.3.
        {justBelow17, 55, 65, (3 + 0x1p-19) / 10, 0, 4, 40, 3, 2, 70, 3, 1},
    };
    std::optional<LocomotionMetrics> metrics;
    for (const Tick& t : ticks) {
        Place(sim.Points[0], t.p0x, 50);
        Place(sim.Points[1], 30, 50);
        Place(sim.Points[2], 30, t.p2y);
        Place(sim.Points[3], 40, t.p3y);
        if (metrics) {
            metrics->AfterTick(sim);
        } else {
            metrics.emplace(sim);
        }
        const LocomotionReport r = metrics->Report();
        const int tick = r.ticks;
        ASSERT_TRUE(r.peakStrain && r.highest && r.lowest) << tick;
        EXPECT_DOUBLE_EQ(r.peakStrain->value, t.strain) << tick;
        EXPECT_EQ(r.peakStrain->index, t.strainLink) << tick;
        EXPECT_EQ(r.peakStrain->tick, t.strainTick) << tick;
        EXPECT_EQ(r.highest->value, t.highestY) << tick;
        EXPECT_EQ(r.highest->index, t.highestPoint) << tick;
        EXPECT_EQ(r.highest->tick, t.highestTick) << tick;
        EXPECT_EQ(r.lowest->value, t.lowestY) << tick;
        EXPECT_EQ(r.lowest->index, t.lowestPoint) << tick;
        EXPECT_EQ(r.lowest->tick, t.lowestTick) << tick;
    }
    EXPECT_EQ(metrics->Ticks(), 4);
}

// The peak strain of a played walker is the largest strain of any link at any tick, worked out
// for every link with a square root and a division: the metrics' shortcut over squared lengths
// misses none. With a small bias the muscles stretch their links most, with a large one they
// squeeze them.
TEST(LocomotionMetrics, PeakStrainOfAPlayedRunIsTheLargestOfEveryLinkAtEveryTick) {
    struct Case {
        float bias;
        bool stretched; // the peak is a link longer than its rest length
    };
    const Case cases[] = {{0.2f, true}, {0.9f, false}};
    for (const Case& c : cases) {
        Scene scene = WalkerScene();
        for (SceneLink& link : scene.design.Links) {
            if (link.IsMuscle == kTrue) {
                link.MuscleBias = c.bias;
            }
        }
        RandomSequence random;
        ASSERT_TRUE(StartAnimation(scene, random, 1));
        LocomotionMetrics metrics(scene.sim);
        TickRecord peak;
        bool stretched = false;
        TickEngine engine(HardwareThreads());
        for (int tick = 0; tick <= 300; ++tick) {
            if (tick > 0) {
                engine.Run(scene.sim, TickInputOf(scene, 10));
                metrics.AfterTick(scene.sim);
            }
            for (int j = 0; j <= scene.sim.Links.upper(); ++j) {
                const SceneLink& link = scene.sim.Links[j];
                const ScenePoint& a = scene.sim.Points[link.P1];
                const ScenePoint& b = scene.sim.Points[link.P2];
                const double length = Distance(a.PosX, a.PosY, b.PosX, b.PosY);
                const double strain = std::abs(length - link.RestLength) / link.RestLength;
                if (peak.index < 0 || strain > peak.value) {
                    peak = {strain, j, tick};
                    stretched = length > link.RestLength;
                }
            }
        }
        const LocomotionReport r = metrics.Report();
        ASSERT_TRUE(r.peakStrain) << c.bias;
        EXPECT_EQ(r.peakStrain->value, peak.value) << c.bias;
        EXPECT_EQ(r.peakStrain->index, peak.index) << c.bias;
        EXPECT_EQ(r.peakStrain->tick, peak.tick) << c.bias;
        EXPECT_EQ(stretched, c.stretched) << c.bias;
        EXPECT_GT(peak.tick, 0) << c.bias;
    }
}

// A point within kWallTouchTolerance of x = 0 or x = 130, or beyond, touches the wall; the first
// touch is kept whatever touches later.
TEST(LocomotionMetrics, FirstWallTouchWithinTheTolerance) {
    struct Case {
        float x;
        bool touches;
        TrackShape track = TrackShape::Arena;
    };
    const float justInside = std::nextafter(0.25f, 1.0f);
    constexpr TrackShape kLong = TrackShape::Long;
    const Case cases[] = {
        {0.25f, true},
        {justInside, false},
        {0.5f, false},
        {-3, true},
        {129.75f, true},
        {129.74f, false},
        {129.5f, false},
        {140, true},
        // The long track: the arena's right end is open floor, its far wall is a wall.
        {0.25f, true, kLong},
        {justInside, false, kLong},
        {140, false, kLong},
        {9999.75f, true, kLong},
        {9999.74f, false, kLong},
        {10020, true, kLong},
    };
    for (const Case& c : cases) {
        SimulationState sim;
        sim.Points.rebuild(1);
        Place(sim.Points[0], 65, 50);
        Place(sim.Points[1], 60, 50);
        LocomotionMetrics metrics(sim, c.track);
        sim.Points[1].PosX = c.x;
        metrics.AfterTick(sim);
        sim.Points[0].PosX = 0; // a second touch, later and by another point
        sim.Points[1].PosX = 60;
        metrics.AfterTick(sim);
        const std::optional<TickRecord> touch = metrics.Report().firstWallTouch;
        ASSERT_TRUE(touch) << c.x;
        EXPECT_EQ(touch->tick, c.touches ? 1 : 2) << c.x;
        EXPECT_EQ(touch->index, c.touches ? 1 : 0) << c.x;
        if (c.touches) {
            EXPECT_EQ(touch->value, c.x);
        }
    }
}

// Runs that stop being finite: the first tick with a value that is not finite is the one where
// the first such value appears, whether the clock or a goal, before any position follows; the
// report is still complete, the extremes and the strain from the finite ticks before it.
TEST(LocomotionMetrics, RunThatGoesNonFiniteReportsItsFirstTick) {
    struct Case {
        const char* what;
        float startTime;
        float rate;
        float restLength;
        bool muscle;
        int firstNonFinite;   // the clock or a goal
        int firstBadPosition; // the positions follow later
    };
    const Case cases[] = {
        // 3e38 + 5 x 1e37 is beyond the largest single: the clock is infinite after tick 5,
        // the muscle's target (a sine of it) is not a number in tick 6, so are the goals it
        // proposes, and the positions predicted from them in tick 7.
        {"clock", 3e38f, 1e37f, 10, true, 5, 7},
        // A plain link's rest length of 3e38 times the stretch of -10 overflows: the goals are
        // infinite
        // after the first tick, the positions after the second.
        {"goal", 0, 0, 3e38f, false, 1, 2},
    };
    for (const Case& c : cases) {
        SimulationState sim;
        sim.Points.rebuild(1);
        Place(sim.Points[0], 40, 50);
        Place(sim.Points[1], 50, 50);
        sim.Links.rebuild(0);
        Link(sim, 0, 0, 1, c.restLength);
        sim.Links[0].IsMuscle = ToBool16(c.muscle);
        sim.SimTime = c.startTime;
        TickInput input;
        input.Friction = 2;
        input.Gravity = 0.0004f;
        input.MuscleRate = c.rate;

        LocomotionMetrics metrics(sim);
        TickEngine engine(HardwareThreads());
        for (int tick = 1; tick <= 10; ++tick) {
            engine.Run(sim, input);
            metrics.AfterTick(sim);
            const bool positionsFinite = std::isfinite(sim.Points[0].PosX + sim.Points[0].PosY);
            ASSERT_EQ(positionsFinite, tick < c.firstBadPosition) << c.what << " tick " << tick;
            EXPECT_EQ(metrics.StayedFinite(), tick < c.firstNonFinite) << c.what << " " << tick;
        }
        const LocomotionReport r = metrics.Report();
        EXPECT_EQ(r.ticks, 10) << c.what;
        EXPECT_EQ(r.points, 2) << c.what;
        ASSERT_TRUE(r.firstNonFiniteTick) << c.what;
        EXPECT_EQ(*r.firstNonFiniteTick, c.firstNonFinite) << c.what;
        EXPECT_TRUE(std::isfinite(r.startCentreX)) << c.what;
        EXPECT_FALSE(std::isfinite(r.endCentreX)) << c.what;
        EXPECT_FALSE(std::isfinite(r.travelX)) << c.what;
        ASSERT_TRUE(r.meanSpeedX) << c.what;
        EXPECT_FALSE(std::isfinite(*r.meanSpeedX)) << c.what;
        for (const std::optional<TickRecord>& record : {r.peakStrain, r.highest, r.lowest}) {
            ASSERT_TRUE(record) << c.what;
            EXPECT_TRUE(std::isfinite(record->value)) << c.what;
            EXPECT_LT(record->tick, c.firstNonFinite) << c.what;
        }
    }
}

} // namespace
