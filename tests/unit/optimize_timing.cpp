// The muscle-timing optimiser: the wall rule of a run's score, a search that improves on the
// design's own timing, and the same best bits for every thread count.

#include "ExampleDesigns.h"
#include "base/WorkerPool.h"
#include "failure_reason.h"
#include "optimize/FrontArchive.h"
#include "optimize/IslandMigration.h"
#include "optimize/IslandRendezvous.h"
#include "optimize/OrderedBatchEvaluator.h"
#include "optimize/TimingOptimizer.h"
#include "optimize/TimingProblem.h"
#include "optimize/TimingRun.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>
#include <pagmo/population.hpp>
#include <pagmo/problems/null_problem.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Two points on the floor at these x.
SimulationState PairAt(double leftX, double rightX) {
    SimulationState sim;
    sim.Points.rebuild(1);
    for (int i = 0; i < 2; ++i) {
        ScenePoint& p = sim.Points[i];
        p.PosX = static_cast<float>(i == 0 ? leftX : rightX);
        p.PosY = 98;
        p.Alive = kTrue;
    }
    return sim;
}

// A walker that runs into the right wall early and is then squashed against it (its back point
// creeping up to the wall) against one that walks steadily and never gets there. Over the whole
// run the first moves its centre further; scored to its first wall touch it does not.
TEST(OptimizeWallRule, AWalkerAtTheWallDoesNotBeatASteadyOne) {
    constexpr int kTicks = 100;
    struct Pair {
        double left, right;
    };
    auto score = [&](auto at) {
        RunScorer scorer(PairAt(at(0).left, at(0).right), TimingObjective::Right);
        int tick = 0;
        while (scorer.GoesOn(kTicks)) {
            ++tick;
            scorer.AfterTick(PairAt(at(tick).left, at(tick).right));
        }
        return scorer;
    };
    // Two units a tick from 100: the front point reaches 130 at tick 15 and stays; the back one
    // closes up from 129 to 130.5 by the end, which would give a travel of 30.5.
    const RunScorer early = score([](int t) {
        return t <= 15 ? Pair{99.5 + 2 * t, 100.5 + 2 * t}
                       : Pair{129 + 1.5 * (t - 15) / 85.0, 130.5};
    });
    // 30.3 over the run, never near a wall.
    const RunScorer steady = score([](int t) { return Pair{19.5 + 0.303 * t, 20.5 + 0.303 * t}; });

    EXPECT_EQ(early.Report().ticks, 15);
    ASSERT_TRUE(early.Report().firstWallTouch);
    EXPECT_EQ(early.Report().firstWallTouch->tick, 15);
    EXPECT_EQ(steady.Report().ticks, kTicks);
    EXPECT_FALSE(steady.Report().firstWallTouch);
    EXPECT_NEAR(early.Score(), 30, 1e-5);
    EXPECT_NEAR(steady.Score(), 30.3, 1e-5);
    EXPECT_LT(early.Score(), steady.Score());
}

TEST(OptimizeWallRule, EachObjectiveScoresItsOwnMotionAndNonFiniteRunsScoreWorst) {
    LocomotionReport report;
    report.travelX = -4;
    report.highest = TickRecord{60, 3, 10};
    const struct {
        TimingObjective objective;
        double score;
    } cases[] = {
        {TimingObjective::Right, -4},
        {TimingObjective::Left, 4},
        {TimingObjective::Either, 4},
        {TimingObjective::Height, 39}, // the floor is y = 99
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScoreOf(report, c.objective), c.score) << static_cast<int>(c.objective);
        LocomotionReport broken = report;
        broken.firstNonFiniteTick = 7;
        EXPECT_EQ(ScoreOf(broken, c.objective), kWorstScore);
    }
}

// Two points 10 apart, centred on (50 + 0.1 t, 90), their line turned by `degrees` from level.
SimulationState BarAt(int t, double degrees) {
    const double radians = degrees * 3.141592653589793 / 180;
    const double cx = 50 + 0.1 * t;
    const double dx = 5 * std::cos(radians);
    const double dy = 5 * std::sin(radians);
    SimulationState sim = PairAt(cx - dx, cx + dx);
    sim.Points[0].PosY = static_cast<float>(90 - dy);
    sim.Points[1].PosY = static_cast<float>(90 + dy);
    return sim;
}

// The upright rule: a body whose farthest-apart points' line turns past a right angle either
// way ends its run at that tick, scored by its travel up to there; one that sways and comes
// back, or that is allowed to tumble, plays on.
TEST(OptimizeUprightRule, ATumblingRunEndsWhereItTurnsOver) {
    constexpr int kTicks = 40;
    const struct {
        double degreesPerTick;
        double sway; // amplitude of a swing instead of a steady turn
        bool upright;
        int ticks; // the run's length
    } cases[] = {
        {7, 0, true, 13}, // 84 degrees at tick 12, 91 at tick 13
        {-7, 0, true, 13}, {7, 0, false, kTicks}, {0, 85, true, kTicks}, {0, 0, true, kTicks},
    };
    for (const auto& c : cases) {
        auto angle = [&](int t) {
            return c.sway != 0 ? c.sway * std::sin(t * 0.5) : c.degreesPerTick * t;
        };
        RunScorer scorer(BarAt(0, 0), TimingObjective::Right, TrackShape::Arena, c.upright);
        int tick = 0;
        while (scorer.GoesOn(kTicks)) {
            ++tick;
            scorer.AfterTick(BarAt(tick, angle(tick)));
        }
        const std::string label = std::to_string(c.degreesPerTick) + "/" + std::to_string(c.sway);
        EXPECT_EQ(scorer.Report().ticks, c.ticks) << label;
        EXPECT_EQ(scorer.OverturnedTick(), c.ticks < kTicks ? c.ticks : -1) << label;
        EXPECT_NEAR(scorer.Score(), 0.1 * c.ticks, 1e-4) << label;
    }
}

// Played: the roller example rolls, so its line turns over within a turn of the wheel and the
// run ends there, scored as far as it got; the walker walks upright through every tick.
TEST(OptimizeUprightRule, TheRollerIsStoppedAndTheWalkerIsNot) {
    TimingRunSettings settings;
    settings.upright = true;
    for (const bool rolls : {true, false}) {
        const Scene scene = rolls ? RollerDesign() : WalkerDesign();
        const std::vector<int> muscles = MuscleLinks(scene.design);
        const std::vector<double> own = VariablesOf(scene.design, muscles, false);
        const TimingRunResult upright = PlayCandidate(scene, settings, muscles, own);
        TimingRunSettings free = settings;
        free.upright = false;
        const TimingRunResult tumbling = PlayCandidate(scene, free, muscles, own);
        if (rolls) {
            EXPECT_GT(upright.overturnedTick, 0);
            EXPECT_EQ(upright.report.ticks, upright.overturnedTick);
            EXPECT_LT(upright.score, tumbling.score);
            EXPECT_GT(upright.score, 0);
        } else {
            EXPECT_EQ(upright.overturnedTick, -1);
            EXPECT_EQ(upright.report.ticks, settings.ticks);
            EXPECT_EQ(upright.score, tumbling.score);
        }
    }
}

std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) {
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    }
    return bits;
}

TEST(OptimizeTiming, FindsBetterTimingThanTheDesignsOwnAndTheBestReplays) {
    const Scene scene = WalkerScene();
    TimingSearchOptions options;
    options.run.ticks = 48;
    options.run.rateToo = true;
    options.budget = 64;
    options.population = 8;
    options.islands = 1;
    options.algorithm = TimingAlgorithm::AntColony;
    std::vector<GenerationReport> reports;
    const TimingSearchResult result = OptimizeTiming(scene, options, [&](const auto& report) {
        reports.push_back(report);
        return true;
    });
    ASSERT_TRUE(result.ok()) << ReasonOf(result.failure);
    EXPECT_GT(result.bestScore, result.startScore);
    ASSERT_EQ(reports.size(), 8u); // the first population and seven generations of eight
    for (std::size_t g = 0; g < reports.size(); ++g) {
        EXPECT_EQ(reports[g].generation, static_cast<int>(g));
        EXPECT_EQ(reports[g].evaluations, 8 * static_cast<std::int64_t>(g + 1));
        if (g > 0) {
            EXPECT_GE(reports[g].best, reports[g - 1].best);
        }
    }
    EXPECT_EQ(reports.back().best, result.bestScore);
    EXPECT_EQ(result.evaluations, 64);

    // The vector goes into the design as singles, so playing the design replays the score.
    const std::vector<int> muscles = MuscleLinks(scene.design);
    Scene best = scene;
    ApplyVariables(best.design, muscles, true, result.best);
    EXPECT_EQ(
        PlayCandidate(best, options.run, muscles, VariablesOf(best.design, muscles, true)).score,
        result.bestScore);
}

TEST(OptimizeTiming, SameSeedGivesTheSameBitsForEveryThreadCount) {
    const Scene scene = WalkerScene();
    // Every algorithm on one island and on three: those that ask for one fitness at a time
    // meet the other islands' requests in shared batches, whose make-up must not depend on
    // which island's thread comes first. Eleven generations take in two migrations.
    for (const TimingAlgorithm algorithm : TimingAlgorithms()) {
        for (const int islands : {1, 3}) {
            TimingSearchOptions options;
            options.run.ticks = 24;
            options.run.objective = TimingObjective::Either;
            options.run.rateToo = true;
            options.population = 8;
            options.islands = islands;
            options.budget = 12 * 8 * islands;
            options.seed = 12345;
            options.algorithm = algorithm;
            const std::string label =
                std::string(TimingAlgorithmName(algorithm)) + " on " + std::to_string(islands);
            std::vector<std::vector<std::uint64_t>> bests;
            std::vector<double> scores;
            // 8 threads for a batch of 8: one each; then every thread of the machine.
            for (const int threads : {1, 3, 8, HardwareThreads()}) {
                options.threads = threads;
                const TimingSearchResult result = OptimizeTiming(scene, options);
                ASSERT_TRUE(result.ok()) << label << ": " << ReasonOf(result.failure);
                EXPECT_EQ(result.generations, 11) << label;
                EXPECT_EQ(result.evaluations, options.budget) << label;
                bests.push_back(Bits(result.best));
                scores.push_back(result.bestScore);
            }
            for (std::size_t k = 1; k < bests.size(); ++k) {
                EXPECT_EQ(bests[k], bests[0]) << label << ", run " << k;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(scores[k]),
                          std::bit_cast<std::uint64_t>(scores[0]))
                    << label;
            }
            options.seed = 54321; // the seed does steer the search
            EXPECT_NE(Bits(OptimizeTiming(scene, options).best), bests[0]) << label;
        }
    }
}

// A process that shares its batches with nobody: the search then meets in rounds, as processes
// that share batches must.
class AloneSharing final : public BatchSharing {
  public:
    std::pair<std::size_t, std::size_t> Share(std::size_t total) const override {
        return {0, total};
    }
    bool Gather(const pagmo::vector_double& mine, bool failed, std::size_t, std::size_t,
                pagmo::vector_double& all) const override {
        all = mine;
        return !failed;
    }
};

// On its own a search's islands run ahead of each other between migrations; every generation
// they report must be the one that islands kept in step by rounds report, down to the bits,
// also when the caller stops the search at a generation some islands are already past.
TEST(OptimizeTiming, IslandsRunningAheadReportWhatIslandsInStepReport) {
    const Scene scene = WalkerScene();
    for (const TimingAlgorithm algorithm : TimingAlgorithms()) {
        for (const int stopAt : {7, 1000}) {
            TimingSearchOptions options;
            options.run.ticks = 24;
            options.run.rateToo = true;
            options.population = 8;
            options.islands = 3;
            options.budget = 13 * 8 * 3;
            options.seed = 777;
            options.algorithm = algorithm;
            options.threads = 3;
            const std::string label =
                std::string(TimingAlgorithmName(algorithm)) + ", stop at " + std::to_string(stopAt);
            auto search = [&] {
                std::vector<std::vector<std::uint64_t>> seen;
                const TimingSearchResult result =
                    OptimizeTiming(scene, options, [&](const GenerationReport& report) {
                        std::vector<std::uint64_t> bits = Bits(report.generationBest);
                        for (const double v : {report.best, report.mean, report.generationBestScore,
                                               static_cast<double>(report.evaluations)}) {
                            bits.push_back(std::bit_cast<std::uint64_t>(v));
                        }
                        seen.push_back(bits);
                        return report.generation < stopAt;
                    });
                EXPECT_TRUE(result.ok()) << label << ": " << ReasonOf(result.failure);
                EXPECT_EQ(result.generations, std::min(stopAt, 12)) << label;
                seen.push_back(Bits(result.best));
                return seen;
            };
            const auto ahead = search();
            options.sharing = std::make_shared<AloneSharing>();
            EXPECT_EQ(search(), ahead) << label;
        }
    }
}

// Islands that ask different numbers of times meet in rounds of whoever still asks, each
// answered with its own fitnesses; a round that fails reaches every island in it and the
// caller, and the islands go on to the next generation.
TEST(OptimizeIslands, RoundsGatherTheWaitingIslandsAndAFailureReachesAll) {
    TimingRunSettings settings;
    settings.ticks = 4;
    const Scene scene = WalkerScene();
    const TimingProblem timing(scene, settings);
    IslandRendezvous rendezvous(pagmo::problem(timing), OrderedBatchEvaluator(3), 3);
    const std::vector<int> muscles = MuscleLinks(scene.design);
    // Island i asks i + 1 times, for i + 1 candidates each time, its own timing shifted by i.
    auto vectorOf = [&](int island) {
        std::vector<double> x = VariablesOf(scene.design, muscles, false);
        x[0] = 0.5 * island;
        return x;
    };
    std::vector<std::vector<double>> answers(3);
    rendezvous.Generation([&](int i) {
        pagmo::vector_double batch;
        for (int c = 0; c <= i; ++c) {
            const std::vector<double> x = vectorOf(i);
            batch.insert(batch.end(), x.begin(), x.end());
        }
        for (int k = 0; k <= i; ++k) {
            const pagmo::vector_double f = rendezvous.Evaluate(i, batch);
            answers[static_cast<std::size_t>(i)].insert(answers[static_cast<std::size_t>(i)].end(),
                                                        f.begin(), f.end());
        }
    });
    EXPECT_EQ(rendezvous.Evaluations(), 1 + 4 + 9);
    for (int i = 0; i < 3; ++i) {
        const std::vector<double>& got = answers[static_cast<std::size_t>(i)];
        ASSERT_EQ(got.size(), static_cast<std::size_t>((i + 1) * (i + 1)));
        for (const double f : got) {
            EXPECT_EQ(f, -timing.Score(vectorOf(i))) << "island " << i;
        }
    }

    // Island 1's request is not whole vectors: the round fails for all three.
    std::vector<int> failed(3, 0);
    EXPECT_THROW(rendezvous.Generation([&](int i) {
        try {
            rendezvous.Evaluate(i, pagmo::vector_double(i == 1 ? 1 : muscles.size() * 2, 0.5));
        } catch (const std::invalid_argument&) {
            failed[static_cast<std::size_t>(i)] = 1;
            throw;
        }
    }),
                 std::invalid_argument);
    EXPECT_EQ(failed, (std::vector<int>{1, 1, 1}));
    rendezvous.Generation([&](int i) { rendezvous.Evaluate(i, vectorOf(i)); });
    EXPECT_EQ(rendezvous.Evaluations(), 14 + 3);
}

// Migration sends every island's best as it was before any arrival, to the island a seeded
// step along the ring away, where it replaces the worst only if it is better.
TEST(OptimizeIslands, MigrantsLeaveBeforeAnyArrivesAndReplaceOnlyWorse) {
    // Fitnesses to minimise; island i's best is i + 1 (at x = 10 i), its worst 20 + i.
    auto islands = [] {
        std::vector<pagmo::population> made;
        for (int i = 0; i < 3; ++i) {
            pagmo::population p{pagmo::problem(pagmo::null_problem()), 0u, 1u};
            p.push_back({10.0 * i}, {i + 1.0});
            p.push_back({10.0 * i + 1}, {20.0 + i});
            made.push_back(p);
        }
        return made;
    };
    std::set<std::size_t> steps;
    for (std::uint32_t seed = 0; seed < 8; ++seed) {
        std::vector<pagmo::population> after = islands();
        IslandMigration(seed, 3).Migrate(after);
        // The step is the seed's; find it from island 0's arrival.
        const double arrived = after[0].get_f()[1][0];
        ASSERT_TRUE(arrived == 2 || arrived == 3) << arrived; // never its own best
        const std::size_t step = arrived == 3 ? 1 : 2;        // island 2 sends one step on
        steps.insert(step);
        for (std::size_t from = 0; from < 3; ++from) {
            const pagmo::population& to = after[(from + step) % 3];
            EXPECT_EQ(to.get_f()[1][0], from + 1.0) << "seed " << seed; // the sender's own best
            EXPECT_EQ(to.get_x()[1][0], 10.0 * static_cast<double>(from));
            EXPECT_EQ(to.get_f()[0][0], static_cast<double>((from + step) % 3) + 1); // kept
        }
    }
    EXPECT_EQ(steps.size(), 2u); // the seed does choose the step
    // A migrant no better than the worst it would replace stays out.
    std::vector<pagmo::population> level = islands();
    for (std::size_t i = 0; i < level.size(); ++i) {
        level[i].set_xf(0, {100.0 + static_cast<double>(i)}, {4});
        level[i].set_xf(1, {200.0 + static_cast<double>(i)}, {4});
    }
    IslandMigration(0, 3).Migrate(level);
    for (std::size_t i = 0; i < level.size(); ++i) {
        EXPECT_EQ(level[i].get_x()[0][0], 100.0 + static_cast<double>(i));
        EXPECT_EQ(level[i].get_x()[1][0], 200.0 + static_cast<double>(i));
    }
}

// Three islands are not three copies of one: each starts from a seed of its own, and the
// best of all of them never falls below the design's own timing, which island 0 holds.
TEST(OptimizeTiming, IslandsSearchFromSeedsOfTheirOwn) {
    const Scene scene = WalkerScene();
    TimingSearchOptions options;
    options.run.ticks = 24;
    options.population = 8;
    options.seed = 9;
    options.budget = 8;
    options.islands = 1;
    const TimingSearchResult one = OptimizeTiming(scene, options);
    options.islands = 3;
    options.budget = 24;
    std::vector<GenerationReport> reports;
    const TimingSearchResult three = OptimizeTiming(scene, options, [&](const auto& report) {
        reports.push_back(report);
        return true;
    });
    ASSERT_TRUE(one.ok() && three.ok());
    ASSERT_EQ(reports.size(), 1u); // the first populations only, 8 each
    EXPECT_EQ(three.evaluations, 24);
    EXPECT_EQ(three.startScore, one.startScore);
    EXPECT_GE(three.bestScore, one.bestScore);
    EXPECT_NE(IslandSeed(9, 1), IslandSeed(9, 0));
    EXPECT_EQ(IslandSeed(9, 0), 9u);
}

// Score against effort: the front holds no point that another beats on both, the highest score
// first; every point replays its score and effort to the bit; and it is the same front at
// every thread count.
TEST(OptimizeFront, PointsAreMutuallyNonDominatedReplayAndAgreeAcrossThreads) {
    const Scene scene = WalkerScene();
    TimingSearchOptions options;
    options.run.ticks = 48;
    options.run.effort = true;
    options.population = 8;
    options.islands = 2;
    options.budget = 6 * 16;
    options.seed = 2;
    std::vector<std::vector<std::uint64_t>> fronts;
    for (const int threads : {1, 3, HardwareThreads()}) {
        options.threads = threads;
        const TimingSearchResult result = OptimizeTiming(scene, options);
        ASSERT_TRUE(result.ok()) << ReasonOf(result.failure);
        ASSERT_GE(result.front.size(), 2u);
        EXPECT_EQ(result.best, result.front.front().x);
        std::vector<std::uint64_t> bits;
        for (std::size_t i = 0; i < result.front.size(); ++i) {
            const FrontPoint& a = result.front[i];
            for (const FrontPoint& b : result.front) {
                EXPECT_FALSE(Dominates(a, b))
                    << a.score << "/" << a.effort << " beats " << b.score << "/" << b.effort;
            }
            if (i > 0) {
                EXPECT_LT(a.score, result.front[i - 1].score);
                EXPECT_LT(a.effort, result.front[i - 1].effort);
            }
            const TimingRunResult replay =
                PlayCandidate(scene, options.run, MuscleLinks(scene.design), a.x);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(replay.score),
                      std::bit_cast<std::uint64_t>(a.score));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(replay.effort),
                      std::bit_cast<std::uint64_t>(a.effort));
            const std::vector<std::uint64_t> x = Bits(a.x);
            bits.insert(bits.end(), x.begin(), x.end());
        }
        fronts.push_back(bits);
    }
    EXPECT_EQ(fronts[1], fronts[0]);
    EXPECT_EQ(fronts[2], fronts[0]);
}

// The archive keeps what nothing beats, whatever order the offers come in.
TEST(OptimizeFront, TheArchiveKeepsTheUnbeatenInAnyOrder) {
    const FrontPoint offers[] = {
        {{1}, 10, 5}, {{2}, 8, 3}, {{3}, 10, 6}, // beaten by the first
        {{4}, 12, 9}, {{5}, 8, 3},               // a repeat of the second
        {{6}, 7, 4},                             // beaten by the second
        {{7}, 11, 5},                            // beats the first
    };
    std::vector<std::size_t> order(std::size(offers));
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<double>> expected = {{4}, {7}, {2}};
    do {
        FrontArchive archive;
        for (const std::size_t k : order) {
            archive.Offer(offers[k].x, offers[k].score, offers[k].effort);
        }
        std::vector<std::vector<double>> kept;
        for (const FrontPoint& p : archive.Points()) {
            kept.push_back(p.x);
        }
        // The repeat may be either of the two equal pairs; it is the one offered first.
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[0], expected[0]);
        EXPECT_EQ(kept[1], expected[1]);
        EXPECT_TRUE(kept[2] == std::vector<double>{2} || kept[2] == std::vector<double>{5});
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(OptimizeTiming, RefusesADesignWithoutMuscles) {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    const TimingSearchResult result = OptimizeTiming(scene, TimingSearchOptions{});
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(ReasonOf(result.failure).empty());
}

} // namespace
