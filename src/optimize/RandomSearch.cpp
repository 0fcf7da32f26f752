/*
 * Replaces the whole population with freshly drawn vectors, played as one batch, whether or not
 * they score better than the old ones.
 */
#include "RandomSearch.h"

#include <pagmo/utils/generic.hpp>

#include <vector>

pagmo::population RandomSearch::evolve(pagmo::population population) const {
    pagmo::problem& problem = population.get_problem();
    const std::size_t count = population.size();
    const std::size_t nf = problem.get_nf();
    std::vector<pagmo::vector_double> drawn;
    pagmo::vector_double batch;
    for (std::size_t i = 0; i < count; ++i) {
        // All vectors are drawn before any is played, so the engine's sequence does not depend on
        // the evaluator.
        drawn.push_back(pagmo::random_decision_vector(problem, engine_));
        batch.insert(batch.end(), drawn.back().begin(), drawn.back().end());
    }
    const pagmo::vector_double fitness = evaluator_(problem, batch);
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = fitness.begin() + static_cast<std::ptrdiff_t>(i * nf);
        // set_xf stores the fitness already played instead of asking the problem for it again.
        population.set_xf(i, drawn[i],
                          pagmo::vector_double(f, f + static_cast<std::ptrdiff_t>(nf)));
    }
    return population;
}
