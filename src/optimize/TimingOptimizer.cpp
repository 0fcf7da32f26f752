#include "TimingOptimizer.h"

#include "FrontArchive.h"
#include "IslandForecast.h"
#include "IslandMigration.h"
#include "IslandProblem.h"
#include "IslandRendezvous.h"
#include "IslandTeam.h"
#include "OrderedBatchEvaluator.h"
#include "RunQueue.h"
#include "TimingAlgorithms.h"
#include "TimingProblem.h"

#include <pagmo/algorithm.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The best score in the islands' populations so far, and the island that holds it (the lowest
// on a tie).
struct Champion {
    int island = 0;
    double score = kWorstScore;
};

// A population of one objective tracks the best it has ever held; of two it does not, and the
// front archive holds it instead.
Champion ChampionOf(const std::vector<pagmo::population>& islands) {
    Champion best{0, -islands[0].champion_f()[0]};
    for (std::size_t i = 1; i < islands.size(); ++i) {
        const double score = -islands[i].champion_f()[0];
        if (score > best.score) {
            best = {static_cast<int>(i), score};
        }
    }
    return best;
}

} // namespace

int PopulationFor(const TimingSearchOptions& options) {
    const int wanted = options.population > 0 ? options.population : kDefaultPopulation;
    const std::int64_t share = options.budget / IslandsFor(options);
    if (options.run.effort) { // NSGA-II's population: a multiple of four, five or more
        return static_cast<int>(
            std::max<std::int64_t>(8, std::min<std::int64_t>(share, wanted) / 4 * 4));
    }
    return static_cast<int>(std::clamp<std::int64_t>(share, 2, wanted));
}

int IslandsFor(const TimingSearchOptions& options) {
    return static_cast<int>(std::clamp<std::int64_t>(
        options.islands, 1, std::max<std::int64_t>(1, options.budget / 2)));
}

std::uint32_t IslandSeed(std::uint32_t seed, int island) {
    // Island 0 keeps the search's own seed, so that one island is the search of one population.
    return seed + 0x9E3779B9u * static_cast<std::uint32_t>(island);
}

TimingSearchResult OptimizeTiming(const Scene& base, const TimingSearchOptions& options,
                                  const GenerationCallback& afterGeneration) {
    TimingSearchResult result;
    const std::vector<int> muscles = MuscleLinks(base.design);
    if (muscles.empty()) {
        result.failure = Failure{"the design has no muscles to time"};
        return result;
    }
    try {
        const TimingProblem timing(base, options.run);
        const int size = PopulationFor(options);
        const int count = IslandsFor(options);
        // Processes that share the batches meet in rounds of requests; a search on its own plays
        // every request as it comes, and its islands go on without waiting for each other.
        const bool rounds = options.sharing != nullptr;
        // Made before the populations, so that it outlives every copy of their problems.
        const auto queue =
            rounds ? nullptr : std::make_shared<RunQueue>(pagmo::problem(timing), options.threads);
        const auto rendezvous =
            rounds ? std::make_shared<IslandRendezvous>(
                         pagmo::problem(timing),
                         OrderedBatchEvaluator(options.threads, options.sharing), count)
                   : std::make_shared<IslandRendezvous>(pagmo::problem(timing), queue, count);

        // The islands of an algorithm that asks one fitness at a time play each generation's
        // requests as one batch, foreseen.
        const bool foresee = !options.run.effort && AsksOneAtATime(options.algorithm);
        std::vector<std::shared_ptr<IslandForecast>> forecasts;
        // Each island's first population holds seeded random vectors; island 0's starts with
        // the design's own timing. All of them are evaluated as one batch.
        std::vector<pagmo::population> islands;
        std::vector<pagmo::vector_double> first;
        for (int i = 0; i < count; ++i) {
            forecasts.push_back(foresee ? std::make_shared<IslandForecast>(
                                              timing.get_bounds().first.size(), timing.get_nobj())
                                        : nullptr);
            islands.emplace_back(pagmo::problem(IslandProblem(rendezvous, i, timing.get_bounds(),
                                                              timing.get_nobj(), forecasts.back())),
                                 0u, IslandSeed(options.seed, i));
            if (i == 0) {
                first.push_back(VariablesOf(base.design, muscles, options.run.rateToo));
            }
            while (static_cast<int>(first.size()) < (i + 1) * size) {
                first.push_back(islands.back().random_decision_vector());
            }
        }
        pagmo::vector_double batch;
        for (const auto& x : first) {
            batch.insert(batch.end(), x.begin(), x.end());
        }
        const pagmo::vector_double fitness = rendezvous->EvaluateNow(batch);
        const std::size_t nf = timing.get_nobj();
        for (int k = 0; k < count * size; ++k) {
            const auto f = fitness.begin() + static_cast<std::ptrdiff_t>(k * nf);
            islands[static_cast<std::size_t>(k / size)].push_back(
                first[static_cast<std::size_t>(k)],
                pagmo::vector_double(f, f + static_cast<std::ptrdiff_t>(nf)));
        }
        result.startScore = -fitness[0];

        FrontArchive archive;
        auto report = [&](const std::vector<pagmo::population>& after, int generation,
                          std::int64_t evaluations) {
            if (options.run.effort) {
                for (const pagmo::population& island : after) {
                    for (std::size_t k = 0; k < island.size(); ++k) {
                        archive.Offer(island.get_x()[k], -island.get_f()[k][0],
                                      island.get_f()[k][1]);
                    }
                }
                result.front = archive.Points();
                result.best = result.front.front().x;
                result.bestScore = result.front.front().score;
            } else {
                const Champion champion = ChampionOf(after);
                result.best = after[static_cast<std::size_t>(champion.island)].champion_x();
                result.bestScore = champion.score;
            }
            result.generations = generation;
            result.evaluations = evaluations;
            if (!afterGeneration) {
                return true;
            }
            double sum = 0;
            int finite = 0;
            GenerationReport generationReport;
            generationReport.generation = generation;
            generationReport.evaluations = result.evaluations;
            generationReport.best = result.bestScore;
            for (const pagmo::population& island : after) {
                const auto& f = island.get_f();
                for (std::size_t k = 0; k < f.size(); ++k) {
                    const double score = -f[k][0];
                    if (score > kWorstScore) {
                        sum += score;
                        ++finite;
                    }
                    // The first of equal scores, island by island.
                    if (generationReport.generationBest.empty() ||
                        score > generationReport.generationBestScore) {
                        generationReport.generationBest = island.get_x()[k];
                        generationReport.generationBestScore = score;
                    }
                }
            }
            generationReport.mean = finite > 0 ? sum / finite : kWorstScore;
            return afterGeneration(generationReport);
        };
        bool goOn = report(islands, 0, rendezvous->Evaluations());

        std::vector<pagmo::algorithm> algorithms;
        for (int i = 0; i < count; ++i) {
            const pagmo::bfe batch(IslandBatch(rendezvous, i));
            algorithms.push_back(options.run.effort
                                     ? MakeFrontAlgorithm(IslandSeed(options.seed, i), batch)
                                     : MakeTimingAlgorithm(options.algorithm, size,
                                                           IslandSeed(options.seed, i), batch));
        }
        IslandMigration migration(options.seed, count);
        const std::function<void(int)> evolve = [&](int i) {
            const std::size_t k = static_cast<std::size_t>(i);
            if (forecasts[k]) {
                const pagmo::vector_double asked = forecasts[k]->Foresee(algorithms[k], islands[k]);
                if (!asked.empty()) {
                    forecasts[k]->Know(rendezvous->Prefetch(i, asked));
                }
            }
            islands[k] = algorithms[k].evolve(islands[k]);
        };
        // Every algorithm plays its population's size a generation.
        const std::int64_t perGeneration = static_cast<std::int64_t>(count) * size;
        const bool migrates = !options.run.effort;
        if (rounds) {
            for (int generation = 1; goOn && result.evaluations + perGeneration <= options.budget;
                 ++generation) {
                const std::int64_t before = rendezvous->Evaluations();
                rendezvous->Generation(evolve);
                if (generation % kMigrationInterval == 0 && migrates) {
                    migration.Migrate(islands);
                }
                goOn = report(islands, generation, rendezvous->Evaluations());
                if (rendezvous->Evaluations() == before) {
                    break; // nothing left to play: the algorithms have stopped
                }
            }
        } else {
            const std::int64_t firstPopulation = rendezvous->Evaluations();
            IslandTeam team(islands, [&](int i) {
                evolve(i);
                return rendezvous->Taken(i);
            });
            // A search that ends early (stopped, or failed) does not wait for the generations
            // the islands are ahead of it: their runs are dropped before the team stops.
            struct DropAtEnd {
                RunQueue& queue;
                ~DropAtEnd() { queue.Cancel(); }
            } dropAtEnd{*queue};
            for (int generation = 1; goOn && result.evaluations + perGeneration <= options.budget;
                 ++generation) {
                // The islands may run ahead to the last generation the budget allows, or to the
                // next migration, which takes them all where they are.
                int last = generation +
                           static_cast<int>((options.budget - result.evaluations) / perGeneration) -
                           1;
                if (migrates) {
                    last = std::min(last, (generation + kMigrationInterval - 1) /
                                              kMigrationInterval * kMigrationInterval);
                }
                team.Permit(std::max(last, generation));
                const std::int64_t before = result.evaluations;
                const IslandTeam::After after = team.Next();
                const std::int64_t evaluations = firstPopulation + after.taken;
                if (generation % kMigrationInterval == 0 && migrates) {
                    migration.Migrate(islands); // every island waits at this generation
                    goOn = report(islands, generation, evaluations);
                } else {
                    goOn = report(after.islands, generation, evaluations);
                }
                if (evaluations == before) {
                    break; // nothing left to play: the algorithms have stopped
                }
            }
        }
        result.stopped = !goOn;
    } catch (const std::exception& error) {
        result.failure = Failure{std::string("the search failed: ") + error.what()};
    }
    return result;
}
