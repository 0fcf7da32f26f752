#include "TimingOptimizer.h"

#include "OrderedBatchEvaluator.h"
#include "TimingProblem.h"

#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/gaco.hpp>
#include <pagmo/algorithms/pso_gen.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <algorithm>
#include <exception>

namespace {

// One generation per evolve call; `memory` keeps the algorithm's state (the swarm's velocities,
// the colony's archive, the random engine) from call to call, so the search runs on as one
// seeded run while the caller sees every generation.
pagmo::algorithm MakeAlgorithm(const TimingSearchOptions& options, int population,
                               const pagmo::bfe& evaluator) {
    if (options.algorithm == TimingAlgorithm::AntColony) {
        pagmo::gaco colony(1u, static_cast<unsigned>(std::min(population, 63)), 1.0, 0., 0.01, 1u,
                           7u, 100000u, 100000u, 0., true, options.seed);
        colony.set_bfe(evaluator);
        return pagmo::algorithm(colony);
    }
    pagmo::pso_gen swarm(1u, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, true, options.seed);
    swarm.set_bfe(evaluator);
    return pagmo::algorithm(swarm);
}

} // namespace

int PopulationFor(const TimingSearchOptions& options) {
    const int wanted = options.population > 0 ? options.population : kDefaultPopulation;
    return static_cast<int>(std::clamp<std::int64_t>(options.budget, 2, wanted));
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
        const pagmo::problem problem(timing);
        const pagmo::bfe evaluator(OrderedBatchEvaluator(options.threads, options.sharing));
        const int size = PopulationFor(options);

        // The design's own timing and seeded random vectors make the first population,
        // evaluated as one batch.
        pagmo::population population(problem, 0u, options.seed);
        std::vector<pagmo::vector_double> first{
            VariablesOf(base.design, muscles, options.run.rateToo)};
        while (static_cast<int>(first.size()) < size) {
            first.push_back(population.random_decision_vector());
        }
        pagmo::vector_double batch;
        for (const auto& x : first) {
            batch.insert(batch.end(), x.begin(), x.end());
        }
        const pagmo::vector_double fitness = evaluator(population.get_problem(), batch);
        for (int i = 0; i < size; ++i) {
            population.push_back(first[static_cast<std::size_t>(i)], {fitness[i]});
        }
        result.startScore = -fitness[0];

        auto report = [&](int generation) {
            result.best = population.champion_x();
            result.bestScore = -population.champion_f()[0];
            result.generations = generation;
            result.evaluations = static_cast<std::int64_t>(population.get_problem().get_fevals());
            double sum = 0;
            int finite = 0;
            for (const pagmo::vector_double& f : population.get_f()) {
                if (-f[0] > kWorstScore) {
                    sum += -f[0];
                    ++finite;
                }
            }
            const double mean = finite > 0 ? sum / finite : kWorstScore;
            return !afterGeneration ||
                   afterGeneration({generation, result.evaluations, result.bestScore, mean});
        };
        bool goOn = report(0);
        pagmo::algorithm algorithm = MakeAlgorithm(options, size, evaluator);
        for (int generation = 1; goOn && result.evaluations + size <= options.budget;
             ++generation) {
            population = algorithm.evolve(population);
            goOn = report(generation);
        }
        result.stopped = !goOn;
    } catch (const std::exception& error) {
        result.failure = Failure{std::string("the search failed: ") + error.what()};
    }
    return result;
}
