/*
 * Translates between algorithm values and their names through one table, and builds the pagmo
 * algorithm an island evolves with. Each is made for a single generation, so OptimizeTiming must
 * keep evolving the same object for a run to carry on. The algorithms that play batches receive
 * the evaluator, while the others are built without it. AsksOneAtATime describes that same split
 * and has to change together with MakeTimingAlgorithm, since OptimizeTiming sets up its forecasts
 * by it.
 */
#include "TimingAlgorithms.h"

#include "RandomSearch.h"

#include <pagmo/algorithms/cmaes.hpp>
#include <pagmo/algorithms/de1220.hpp>
#include <pagmo/algorithms/gaco.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/algorithms/pso_gen.hpp>
#include <pagmo/algorithms/sade.hpp>
#include <pagmo/algorithms/xnes.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The order here is the order TimingAlgorithms returns. The size must match the entries: a larger
// one would leave a null name for TimingAlgorithmNamed to compare against.
constexpr std::array<std::pair<TimingAlgorithm, const char*>, 7> kNames{{
    {TimingAlgorithm::AntColony, "gaco"},
    {TimingAlgorithm::ParticleSwarm, "pso_gen"},
    {TimingAlgorithm::CovarianceAdaptation, "cmaes"},
    {TimingAlgorithm::NaturalEvolution, "xnes"},
    {TimingAlgorithm::SelfAdaptiveDe, "sade"},
    {TimingAlgorithm::De1220, "de1220"},
    {TimingAlgorithm::Random, "random"},
}};

// The tolerances that would end a converged run early are off: a generation that plays nothing
// would leave the budget unspent, and a search is told how many runs it may play.
constexpr double kNoTolerance = 0;

} // namespace

const char* TimingAlgorithmName(TimingAlgorithm algorithm) {
    for (const auto& [value, name] : kNames) {
        if (value == algorithm) {
            return name;
        }
    }
    // A value missing from the table gives an empty string rather than null, so the result can be
    // used as text unchecked.
    return "";
}

// The match is exact, case included: "cmaes" finds CovarianceAdaptation, "CMAES" gives nullopt.
std::optional<TimingAlgorithm> TimingAlgorithmNamed(std::string_view name) {
    for (const auto& [value, known] : kNames) {
        if (name == known) {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<TimingAlgorithm> TimingAlgorithms() {
    std::vector<TimingAlgorithm> all;
    for (const auto& entry : kNames) {
        all.push_back(entry.first);
    }
    return all;
}

pagmo::algorithm MakeTimingAlgorithm(TimingAlgorithm algorithm, int population, std::uint32_t seed,
                                     const pagmo::bfe& evaluator) {
    switch (algorithm) {
    case TimingAlgorithm::AntColony: {
        // gaco refuses a kernel larger than its population, hence the cap: a population of 20 gets
        // a kernel of 20, one of 200 gets 63.
        pagmo::gaco colony(1u, static_cast<unsigned>(std::min(population, 63)), 1.0, 0., 0.01, 1u,
                           7u, 100000u, 100000u, 0., true, seed);
        // The evaluator has to be set before the wrapping below, because pagmo::algorithm stores
        // its own copy.
        colony.set_bfe(evaluator);
        return pagmo::algorithm(colony);
    }
    case TimingAlgorithm::ParticleSwarm: {
        pagmo::pso_gen swarm(1u, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, true, seed);
        swarm.set_bfe(evaluator);
        return pagmo::algorithm(swarm);
    }
    case TimingAlgorithm::CovarianceAdaptation:
        // Bounds forced: a candidate outside them could not be written into the design.
        return pagmo::algorithm(
            pagmo::cmaes(1u, -1, -1, -1, -1, 0.5, kNoTolerance, kNoTolerance, true, true, seed));
    // The values of -1 let pagmo choose the coefficients itself; bounds are forced here as for
    // cmaes.
    case TimingAlgorithm::NaturalEvolution:
        return pagmo::algorithm(
            pagmo::xnes(1u, -1, -1, -1, -1, kNoTolerance, kNoTolerance, true, true, seed));
    case TimingAlgorithm::SelfAdaptiveDe:
        return pagmo::algorithm(pagmo::sade(1u, 2u, 1u, kNoTolerance, kNoTolerance, true, seed));
    case TimingAlgorithm::De1220:
        return pagmo::algorithm(pagmo::de1220(1u, pagmo::de1220_statics<void>::allowed_variants, 1u,
                                              kNoTolerance, kNoTolerance, true, seed));
    case TimingAlgorithm::Random:
        return pagmo::algorithm(RandomSearch(seed, evaluator));
    }
    // A value without a case gets pagmo's null algorithm, which returns the population unchanged.
    // OptimizeTiming then sees no new evaluations and ends its loop.
    return pagmo::algorithm();
}

bool AsksOneAtATime(TimingAlgorithm algorithm) {
    switch (algorithm) {
    case TimingAlgorithm::CovarianceAdaptation:
    case TimingAlgorithm::NaturalEvolution:
    case TimingAlgorithm::SelfAdaptiveDe:
    case TimingAlgorithm::De1220:
        return true;
    case TimingAlgorithm::AntColony:
    case TimingAlgorithm::ParticleSwarm:
    case TimingAlgorithm::Random:
        return false;
    }
    return false;
}

// nsga2 takes no memory flag; its random engine lives in the object. It also needs a population
// that is a multiple of four, which PopulationFor provides when effort is measured.
pagmo::algorithm MakeFrontAlgorithm(std::uint32_t seed, const pagmo::bfe& evaluator) {
    pagmo::nsga2 front(1u, 0.95, 10., 0.01, 50., seed);
    front.set_bfe(evaluator);
    return pagmo::algorithm(front);
}
