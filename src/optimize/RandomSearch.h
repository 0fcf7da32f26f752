#pragma once

// Random search as a pagmo algorithm, the baseline the others are measured against: every
// generation draws as many uniform vectors within the bounds as the population holds, from an
// engine seeded once, plays them as one batch and puts them in the population's places. The
// population's champion keeps the best of all of them.

#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/rng.hpp>

#include <string>
#include <utility>

class RandomSearch {
  public:
    RandomSearch() = default; // pagmo asks for one
    RandomSearch(unsigned seed, pagmo::bfe evaluator)
        : engine_(seed), evaluator_(std::move(evaluator)) {}

    pagmo::population evolve(pagmo::population population) const;
    std::string get_name() const { return "random search"; }

  private:
    // pagmo's evolve is const; the draws go on from call to call.
    mutable pagmo::detail::random_engine_type engine_;
    pagmo::bfe evaluator_;
};
