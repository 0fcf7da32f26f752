#pragma once

// An island whose algorithm asks for one fitness at a time (de1220, sade, cmaes, xnes) would
// play one run at a time. Within one generation, though, these algorithms build every vector
// they ask for from the population and their own state as the generation began: de1220 and sade
// from the old population and its best, cmaes and xnes from the distribution they sample. An
// answer changes what they keep, never what they ask next. So a copy of the algorithm first
// evolves a copy of the population with every request answered by a fitness that never wins;
// what it asked for is played as one batch, and the real generation then finds each fitness
// waiting.
//
// A request that is not the next one foreseen gets no answer here and is played on its own as
// before, so the forecast changes only when runs are played, never what the search finds.
//
// One forecast serves one island and is used on that island's thread only.

#include <pagmo/algorithm.hpp>
#include <pagmo/population.hpp>
#include <pagmo/types.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

class IslandForecast {
  public:
    IslandForecast(std::size_t variables, std::size_t objectives)
        : variables_(variables), objectives_(objectives) {}

    // The vectors that one evolve call of `algorithm` on `population` asks for, one after
    // another, from copies of both; neither is changed.
    pagmo::vector_double Foresee(const pagmo::algorithm& algorithm,
                                 const pagmo::population& population);

    // The fitnesses of what Foresee returned, in its order.
    void Know(pagmo::vector_double fitness);

    // The answer to a request for `x`: while foreseeing, a fitness that never wins; after Know,
    // the fitness played when `x` is, bit for bit, the next vector foreseen. None otherwise:
    // `x` is to be played.
    std::optional<pagmo::vector_double> Answer(const pagmo::vector_double& x);

    // Whether Foresee is running: its answers are not fitnesses.
    bool Foreseeing() const { return foreseeing_; }

    // Answers given from what was played, over every forecast.
    std::int64_t Answered() const { return answered_; }

  private:
    std::size_t variables_;
    std::size_t objectives_;
    bool foreseeing_ = false;
    pagmo::vector_double asked_; // the vectors foreseen, one after another
    pagmo::vector_double known_; // their fitnesses
    std::size_t next_ = 0;       // the next vector foreseen not yet asked for
    std::int64_t answered_ = 0;
};
