#pragma once

// Migration between the islands of one search, at the end of a generation, on the calling
// thread: every island sends the best individual of its population to another, the same step
// along the ring for all of them, the step drawn from a generator seeded by the search's seed.
// An arrival replaces its new island's worst individual when it scores better. All emigrants
// are chosen before any arrives, so the order the islands are visited in changes nothing.

#include "optimize/TimingOptimizer.h"

#include <pagmo/population.hpp>

#include <cstdint>
#include <random>
#include <vector>

class IslandMigration {
  public:
    IslandMigration(std::uint32_t seed, int islands) : random_(seed), islands_(islands) {}

    void Migrate(std::vector<pagmo::population>& islands);

  private:
    std::mt19937 random_;
    int islands_;
};
