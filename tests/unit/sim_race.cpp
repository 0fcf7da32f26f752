// A race: each design plays the run it plays alone, whether the race is stepped or played on and
// on any number of threads, and the ranking goes by travel with ties in the order given.

#include "scene/SceneBuilders.h"
#include "sim/Race.h"
#include "sim/StateHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

std::vector<Scene> Designs() {
    Scene shifted = WalkerScene();
    for (ScenePoint& p : shifted.design.Points) {
        p.X += 30;
    }
    return {WalkerScene(), DefaultScene(), shifted, GridScene(1, 1, 1)};
}

RunSettings Settings(int threads) {
    RunSettings settings;
    settings.StiffnessText = WalkerScene().design.LinkStiffness;
    settings.Threads = threads;
    return settings;
}

} // namespace

TEST(Race, EachDesignPlaysItsOwnRunOnAnyThreadsSteppedOrPlayed) {
    constexpr int kTicks = 50;
    const std::vector<Scene> designs = Designs();
    std::vector<std::uint64_t> alone;
    for (std::size_t i = 0; i + 1 < designs.size(); ++i) {
        RandomSequence random; // each from start-up, as the runner plays a file
        SimulationRun run(designs[i], random, Settings(1));
        ASSERT_TRUE(run.PlayTo(kTicks));
        alone.push_back(StateHash(run.scene().sim));
    }
    for (const int threads : {1, 2, 7}) {
        for (const bool stepped : {false, true}) {
            std::vector<Scene> lastRefused = Designs();
            lastRefused.pop_back();
            Race race(lastRefused, Settings(threads));
            EXPECT_EQ(race.FirstRefused(), -1);
            if (stepped) {
                for (int tick = 1; tick <= kTicks; ++tick) {
                    race.Step();
                }
            } else {
                race.PlayTo(kTicks);
            }
            EXPECT_EQ(race.Ticks(), kTicks);
            for (const RaceStanding& standing : race.Standings()) {
                EXPECT_EQ(standing.hash, alone[static_cast<std::size_t>(standing.entry)])
                    << threads << " threads, design " << standing.entry;
                EXPECT_EQ(standing.report.ticks, kTicks);
            }
        }
    }
    // A design with no link cannot play, and the race says which.
    EXPECT_EQ(Race(Designs(), Settings(2)).FirstRefused(), 3);
}

TEST(Race, RanksByTravelNotANumberLastTiesInTheOrderGiven) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> travels;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{1, 3, 2}, {1, 2, 0}},
        {{2, 2, 5, 2}, {2, 0, 1, 3}},
        {{nan, -1, nan, 0}, {3, 1, 0, 2}},
        {{-inf, nan, inf}, {2, 0, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<LocomotionReport> reports;
        for (double travel : c.travels) {
            LocomotionReport report;
            report.travelX = travel;
            reports.push_back(report);
        }
        EXPECT_EQ(RaceOrder(reports), c.order) << c.travels.size() << " runs";
    }
}
