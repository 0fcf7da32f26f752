#pragma once

// The muscle-timing optimiser: searches the phases and biases of a design's muscles (and, on
// request, the muscle clock rate) for the timing that moves it best by one objective
// (TimingRun.h), with a pagmo algorithm on each of several islands that evaluates each
// generation as one batch spread over a fixed number of threads.
//
// Deterministic: the same scene, settings, seed, budget and island count give the same best
// bits for every thread count and every number of MPI ranks. The algorithm and the first population
// are seeded from the seed, every candidate plays on its own thread alone, and every batch keeps
// the candidates' order.
//
// The first population holds the design's own timing, so the best found never scores below it.

#include "TimingRun.h"
#include "base/Failure.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BatchSharing; // OrderedBatchEvaluator.h

// The first two and the random search play batches, the others ask for one fitness at a time; each
// island then plays on a thread of its own, its generation's requests foreseen and played in one
// batch with the other islands' (IslandForecast.h).
// Over the examples with muscles and two designs of bench_algorithms (10 seeds, one island),
// de1220 had the best mean rank of its median best at 20000 runs (1.5 of 7) and the best sum
// of its ranks over 2000 and 20000 runs, so it is the default.
enum class TimingAlgorithm {
    AntColony,            // pagmo's extended ant colony (gaco)
    ParticleSwarm,        // pagmo's generational particle swarm (pso_gen)
    CovarianceAdaptation, // pagmo's covariance matrix adaptation evolution strategy (cmaes)
    NaturalEvolution,     // pagmo's exponential natural evolution strategy (xnes)
    SelfAdaptiveDe,       // pagmo's self-adaptive differential evolution (sade)
    De1220,               // pagmo's differential evolution of adapted variants (de1220)
    Random,               // uniform random vectors, the baseline (random)
};

// The algorithms' short names, as the runner's --algorithm takes them: gaco, pso_gen, cmaes,
// xnes, sade, de1220, random.
const char* TimingAlgorithmName(TimingAlgorithm algorithm);
std::optional<TimingAlgorithm> TimingAlgorithmNamed(std::string_view name);
std::vector<TimingAlgorithm> TimingAlgorithms(); // every one, in the enumeration's order

struct TimingSearchOptions {
    TimingRunSettings run;
    std::int64_t budget = kDefaults.OptimizeBudget; // evaluations, the first population's included
    std::uint32_t seed = 0;
    int threads = 1;
    TimingAlgorithm algorithm = TimingAlgorithm::De1220;
    int population = 0; // each island's; 0: kDefaultPopulation, or the budget's share if smaller
    // Populations evolved side by side, each from a seed of its own, their generations played
    // as one batch, with a migration every few generations. The result depends on the count,
    // never on the threads or ranks.
    int islands = 4;
    // Several processes running the same search each play a share of every batch; none: this
    // process plays them all. Every process then finds the same bits.
    std::shared_ptr<const BatchSharing> sharing;
};

inline constexpr int kDefaultPopulation = 16;
// Generations between two migrations among the islands.
inline constexpr int kMigrationInterval = 5;

// What the search has reached after a generation; generation 0 is the first population.
struct GenerationReport {
    int generation = 0;
    std::int64_t evaluations = 0;
    double best = kWorstScore; // the best score so far
    // The mean score of the generation's population, runs that stopped being finite left out
    // (kWorstScore when every one did).
    double mean = kWorstScore;
    // The best candidate of this generation's populations (the first population's for
    // generation 0) and its score, which its run replays exactly; not always the best so far.
    std::vector<double> generationBest;
    double generationBestScore = kWorstScore;
};

// Called after every generation; returning false stops the search there.
using GenerationCallback = std::function<bool(const GenerationReport&)>;

// A timing on the front of a search of two objectives: no timing found moves further with as
// little effort or as far with less.
struct FrontPoint {
    std::vector<double> x;
    double score = kWorstScore;
    double effort = 0;
};

// Its failure says why the search could not run.
struct TimingSearchResult : Outcome {
    std::vector<double> best; // the best vector found (VariablesOf's layout)
    double bestScore = kWorstScore;
    double startScore = kWorstScore; // the design's own timing
    int generations = 0;             // after the first population
    std::int64_t evaluations = 0;
    bool stopped = false; // the callback ended the search before the budget did
    // With run.effort: every timing found that no other beats on both the score and the effort,
    // the highest score first; `best` is the first.
    std::vector<FrontPoint> front;
};

// With run.effort the search weighs the score against the muscles' effort (MuscleEffort.h): it
// runs pagmo's NSGA-II on every island, whatever `algorithm` says, its islands exchange no
// migrants, and the result holds the front of all of them. Each island's population is then a
// multiple of four and at least eight, as NSGA-II needs, even where that passes a smaller budget.
//
// The population of each island a search with these options uses.
int PopulationFor(const TimingSearchOptions& options);
// The islands it uses: the option, but no more than the budget gives two candidates each.
int IslandsFor(const TimingSearchOptions& options);
// The seed of island `island`'s first population and algorithm; island 0's is `seed`.
std::uint32_t IslandSeed(std::uint32_t seed, int island);

// Searches from `base`: a scene after start-up with the settings and the design to time, not
// playing. Refuses a design without muscles.
TimingSearchResult OptimizeTiming(const Scene& base, const TimingSearchOptions& options,
                                  const GenerationCallback& afterGeneration = {});
