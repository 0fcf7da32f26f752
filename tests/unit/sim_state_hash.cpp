// Recorded fingerprints of whole runs. Any change to the simulation's code must leave these
// states bit for bit as they are: a speed-up that moves one bit of one record fails here.

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "sim/SimulationRun.h"
#include "sim/StateHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

std::uint64_t HashOf(const SimulationState& sim) {
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

// Presses Play on the scene with a fresh random sequence and runs `ticks` ticks on every core,
// holding point 4 toward (60.5, 40.5) on request.
std::uint64_t PlayAndHash(Scene scene, int ticks, int subStepSetting, bool hold) {
    RandomSequence random;
    RunSettings settings;
    settings.SubStepSetting = subStepSetting;
    settings.StiffnessText = scene.design.LinkStiffness;
    settings.Threads = HardwareThreads();
    if (hold) {
        settings.Grab = RunGrab{4, 60.5f, 40.5f};
    }
    SimulationRun run(std::move(scene), random, settings);
    EXPECT_TRUE(run.PlayTo(ticks));
    return HashOf(run.scene().sim);
}

TEST(StateHash, SeesEveryFieldAndTheClock) {
    SimulationState base;
    base.Points = WalkerScene().design.Points;
    base.Links = WalkerScene().design.Links;
    const std::uint64_t reference = HashOf(base);
    SimulationState changed = base;
    changed.Points[3].GoalCount = 1;
    EXPECT_NE(HashOf(changed), reference);
    changed = base;
    changed.Links[7].Alive = kFalse;
    EXPECT_NE(HashOf(changed), reference);
    changed = base;
    changed.Points[0].VelY = -0.0f; // a sign of zero is a bit too
    EXPECT_NE(HashOf(changed), reference);
    changed = base;
    changed.SimTime = 1;
    EXPECT_NE(HashOf(changed), reference);
}

TEST(StateHash, RecordedRunsRepeatBitForBit) {
    // The default block at the designed speed, the walker held by the pointer at the designed
    // speed, and a 51 x 51 grid linked to its eight neighbours (10,100 links) at the top speed.
    Scene grid = GridScene(51, 51, 1);
    ASSERT_EQ(SoedinTochkiVRadiuse(grid, 1.5f), ConnectOutcome::Connected);
    ASSERT_EQ(grid.design.Links.count(), 10100);
    EXPECT_EQ(PlayAndHash(DefaultScene(), 1000, 10, false), 0x5676c82de922f2d4ull);
    EXPECT_EQ(PlayAndHash(WalkerScene(), 1000, 10, true), 0x546ff13a9b4bdce5ull);
    EXPECT_EQ(PlayAndHash(grid, 20, 100, false), 0x0be07fd1bf011a30ull);
}

} // namespace
