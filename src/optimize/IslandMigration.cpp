#include "IslandMigration.h"

#include <pagmo/types.hpp>

#include <cstddef>

void IslandMigration::Migrate(std::vector<pagmo::population>& islands) {
    const std::size_t count = islands.size();
    if (islands_ < 2 || count < 2) {
        return;
    }
    // A step of 1 .. count - 1: no island sends to itself. Drawn as a whole number from the
    // generator's output rather than by a distribution, whose algorithm the library may choose.
    const std::size_t step = 1 + static_cast<std::size_t>(random_()) % (count - 1);
    struct Emigrant {
        pagmo::vector_double x;
        pagmo::vector_double f;
    };
    std::vector<Emigrant> leaving;
    leaving.reserve(count);
    for (const pagmo::population& island : islands) {
        const std::size_t best = island.best_idx();
        leaving.push_back({island.get_x()[best], island.get_f()[best]});
    }
    for (std::size_t from = 0; from < count; ++from) {
        pagmo::population& to = islands[(from + step) % count];
        const std::size_t worst = to.worst_idx();
        if (leaving[from].f[0] < to.get_f()[worst][0]) {
            to.set_xf(worst, leaving[from].x, leaving[from].f);
        }
    }
}
