#pragma once

// The muscle-timing optimiser: searches the phases and biases of a design's muscles (and, on
// request, the muscle clock rate) for the timing that moves it best by one objective
// (TimingRun.h), with a pagmo algorithm that evaluates each generation as one batch spread over
// a fixed number of threads.
//
// Deterministic: the same scene, settings, seed and budget give the same best bits for every
// thread count. The algorithm and the first population are seeded from the seed, every
// candidate plays on its own thread alone, and the batch keeps the candidates' order.
//
// The first population holds the design's own timing, so the best found never scores below it.

#include "TimingRun.h"
#include "base/Failure.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BatchSharing; // OrderedBatchEvaluator.h

// Both accept a batch evaluator. On the examples (1000 runs of 128 ticks, five seeds) the ant
// colony found the better timing for every one: the walker 68.6 against 52.3 units, the crawler
// 97.5 against 95.3, the roller 104.6 against 102.7, the jumper's height 99.8 against 99.7.
enum class TimingAlgorithm {
    AntColony,     // pagmo's extended ant colony (gaco)
    ParticleSwarm, // pagmo's generational particle swarm (pso_gen)
};

struct TimingSearchOptions {
    TimingRunSettings run;
    std::int64_t budget = kDefaults.OptimizeBudget; // evaluations, the first population's included
    std::uint32_t seed = 0;
    int threads = 1;
    TimingAlgorithm algorithm = TimingAlgorithm::AntColony;
    int population = 0; // 0: kDefaultPopulation, or the budget when it is smaller
    // Several processes running the same search each play a share of every batch; none: this
    // process plays them all. Every process then finds the same bits.
    std::shared_ptr<const BatchSharing> sharing;
};

inline constexpr int kDefaultPopulation = 16;

// What the search has reached after a generation; generation 0 is the first population.
struct GenerationReport {
    int generation = 0;
    std::int64_t evaluations = 0;
    double best = kWorstScore; // the best score so far
    // The mean score of the generation's population, runs that stopped being finite left out
    // (kWorstScore when every one did).
    double mean = kWorstScore;
};

// Called after every generation; returning false stops the search there.
using GenerationCallback = std::function<bool(const GenerationReport&)>;

// Its failure says why the search could not run.
struct TimingSearchResult : Outcome {
    std::vector<double> best; // the best vector found (VariablesOf's layout)
    double bestScore = kWorstScore;
    double startScore = kWorstScore; // the design's own timing
    int generations = 0;             // after the first population
    std::int64_t evaluations = 0;
    bool stopped = false; // the callback ended the search before the budget did
};

// The population a search with these options uses.
int PopulationFor(const TimingSearchOptions& options);

// Searches from `base`: a scene after start-up with the settings and the design to time, not
// playing. Refuses a design without muscles.
TimingSearchResult OptimizeTiming(const Scene& base, const TimingSearchOptions& options,
                                  const GenerationCallback& afterGeneration = {});
