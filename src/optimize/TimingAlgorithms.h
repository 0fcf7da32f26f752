#pragma once

// The pagmo algorithms the search can run on each island, made for one generation per evolve
// call with their state kept between calls (memory), so that a search runs on as one seeded run
// while the caller sees every generation.

#include "optimize/TimingOptimizer.h"

#include <pagmo/algorithm.hpp>
#include <pagmo/bfe.hpp>

#include <cstdint>

// `evaluator` plays the batches of the algorithms that take one (gaco, pso_gen); the others ask
// their population's problem for one fitness at a time.
pagmo::algorithm MakeTimingAlgorithm(TimingAlgorithm algorithm, int population, std::uint32_t seed,
                                     const pagmo::bfe& evaluator);

// Whether the algorithm asks its population's problem for one fitness at a time rather than
// playing batches on `evaluator`.
bool AsksOneAtATime(TimingAlgorithm algorithm);

// NSGA-II for the two objectives of score and effort, on the batch evaluator.
pagmo::algorithm MakeFrontAlgorithm(std::uint32_t seed, const pagmo::bfe& evaluator);
