// One run from Play: the bits of the plain ticks whether it is stepped or played, on any
// number of threads and with the design's records kept or handed over, its observers seeing
// Play and every tick, and any one of them ending it.

#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/SimulationRun.h"
#include "sim/StateHash.h"
#include "sim/Tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::uint64_t HashOf(const SimulationState& sim) {
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

RunSettings WalkerSettings(int threads) {
    RunSettings settings;
    settings.SubStepSetting = 10;
    settings.StiffnessText = WalkerScene().design.LinkStiffness;
    settings.Threads = threads;
    settings.Grab = RunGrab{4, 60.5f, 40.5f};
    return settings;
}

TEST(SimulationRun, SteppedOrPlayedOnAnyThreadsItIsTheWindowsRun) {
    constexpr int kTicks = 60;
    // Play and the window's ticks, the point held as the pointer holds it.
    Scene scene = WalkerScene();
    RandomSequence random;
    ASSERT_TRUE(StartAnimation(scene, random, scene.design.LinkStiffness));
    TickEngine engine(1);
    for (int tick = 0; tick < kTicks; ++tick) {
        scene.sim.Holding = kTrue;
        scene.sim.HeldPoint = 4;
        scene.sim.DragTargetX = 60.5f;
        scene.sim.DragTargetY = 40.5f;
        engine.Run(scene.sim, TickInputOf(scene, 10));
    }
    const std::uint64_t expected = HashOf(scene.sim);
    const float nextDraw = random.Next();

    for (const int threads : {1, 4}) {
        RandomSequence playedRandom;
        SimulationRun played(WalkerScene(), playedRandom, WalkerSettings(threads));
        EXPECT_TRUE(played.PlayTo(kTicks));
        EXPECT_EQ(played.Ticks(), kTicks);
        EXPECT_EQ(HashOf(played.scene().sim), expected) << threads << " threads";
        EXPECT_EQ(playedRandom.Next(), nextDraw) << "Play drew as the window draws";

        RandomSequence steppedRandom;
        SimulationRun stepped(WalkerScene(), steppedRandom, WalkerSettings(threads));
        for (int tick = 1; tick <= kTicks; ++tick) {
            ASSERT_TRUE(stepped.Step());
            ASSERT_EQ(stepped.Ticks(), tick);
        }
        EXPECT_EQ(HashOf(stepped.scene().sim), expected) << threads << " threads";

        // A run that hands the design's records over plays the same bits from them.
        RunSettings handing = WalkerSettings(threads);
        handing.Records = DesignRecords::HandedOver;
        RandomSequence handedRandom;
        SimulationRun handed(WalkerScene(), handedRandom, handing);
        EXPECT_TRUE(handed.PlayTo(kTicks));
        EXPECT_EQ(HashOf(handed.scene().sim), expected) << threads << " threads";
        EXPECT_EQ(handed.scene().design.LastPoint(), -1);
        EXPECT_EQ(handed.scene().design.LastLink(), -1);
    }
}

// A bar lying on the floor from x 116.5 to 124.5, beyond where the arena's rounded end meets
// the floor (x = 112.8): the arena pushes it back inside the circle, the long track lets it lie
// where it is.
TEST(SimulationRun, OnTheLongTrackTheFloorRunsOnPastTheArenasEnd) {
    for (const TrackShape track : {TrackShape::Arena, TrackShape::Long}) {
        Scene scene = EmptyScene();
        const int left = AddPoint(scene, 116.5f, 98.5f);
        AddLink(scene, left, AddPoint(scene, 124.5f, 98.5f));
        RunSettings settings;
        settings.Track = track;
        RandomSequence random;
        SimulationRun run(std::move(scene), random, settings);
        ASSERT_TRUE(run.PlayTo(64));
        const auto& points = run.scene().sim.Points;
        if (track == TrackShape::Arena) {
            EXPECT_LT(points[1].PosX, 113);
        } else {
            EXPECT_GT(points[0].PosX, 116);
            EXPECT_GT(points[1].PosX, 124);
            EXPECT_GT(points[0].PosY, 98); // on the floor, not fallen through it
        }
    }
}

// Notes every state it is shown and asks to stop after `stopAt`.
class Recorder final : public RunObserver {
  public:
    explicit Recorder(int stopAt) : stopAt_(stopAt) {}
    bool AtPlay(const Scene& scene) override { return Saw(0, scene); }
    bool AfterTick(int tick, const Scene& scene) override { return Saw(tick, scene); }

    std::vector<int> ticks;
    std::vector<std::uint64_t> hashes;
    const Scene* shown = nullptr;

  private:
    bool Saw(int tick, const Scene& scene) {
        ticks.push_back(tick);
        hashes.push_back(HashOf(scene.sim));
        shown = &scene;
        return tick < stopAt_;
    }
    int stopAt_;
};

TEST(SimulationRun, ObserversSeePlayAndEveryTickAndAnyOneEndsTheRun) {
    RandomSequence random;
    SimulationRun run(DefaultScene(), random, RunSettings{});
    Recorder watching(1000);
    Recorder stopping(7);
    run.Observe(watching);
    run.Observe(stopping);
    const std::uint64_t atPlay = HashOf(run.scene().sim);
    EXPECT_FALSE(run.PlayTo(20));

    const std::vector<int> upToSeven = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(watching.ticks, upToSeven) << "every observer sees the tick that ended the run";
    EXPECT_EQ(stopping.ticks, upToSeven);
    EXPECT_EQ(watching.hashes, stopping.hashes);
    EXPECT_EQ(watching.hashes.front(), atPlay);
    EXPECT_EQ(watching.hashes.back(), HashOf(run.scene().sim));
    EXPECT_EQ(watching.shown, &run.scene());
    EXPECT_TRUE(run.Stopped());
    EXPECT_FALSE(run.CanStep());
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(run.Ticks(), 7);
    EXPECT_EQ(watching.hashes.back(), HashOf(run.scene().sim)) << "nothing moved after the end";

    // An observer that refuses the state at Play ends the run before its first tick.
    RandomSequence again;
    SimulationRun refused(DefaultScene(), again, RunSettings{});
    Recorder atOnce(0);
    refused.Observe(atOnce);
    EXPECT_FALSE(refused.PlayTo(5));
    EXPECT_EQ(refused.Ticks(), 0);
    EXPECT_EQ(atOnce.ticks, std::vector<int>{0});
}

TEST(SimulationRun, ADesignPlayRefusesNeverMovesNorDraws) {
    Scene scene = DefaultScene();
    scene.design.Links.rebuild(-1);
    RandomSequence random;
    SimulationRun run(scene, random, RunSettings{});
    Recorder watching(1000);
    run.Observe(watching);
    EXPECT_FALSE(run.Started());
    EXPECT_FALSE(run.PlayTo(3));
    EXPECT_EQ(run.Ticks(), 0);
    EXPECT_TRUE(watching.ticks.empty());
    EXPECT_EQ(run.scene().Editing, kTrue);
    EXPECT_EQ(random.Next(), RandomSequence().Next());
}

} // namespace
