#include "IslandForecast.h"

#include <cstring>
#include <limits>
#include <utility>

pagmo::vector_double IslandForecast::Foresee(const pagmo::algorithm& algorithm,
                                             const pagmo::population& population) {
    asked_.clear();
    known_.clear();
    next_ = 0;
    foreseeing_ = true;
    try {
        // The algorithm's state changes as it evolves (its generator, its adapted parameters),
        // so the copy evolves and the real one starts the generation as it was.
        pagmo::algorithm rehearsal(algorithm);
        rehearsal.evolve(population);
    } catch (...) {
        // What it asked for before it failed is still foreseen; the real generation fails as
        // it would have.
    }
    foreseeing_ = false;
    return asked_;
}

void IslandForecast::Know(pagmo::vector_double fitness) {
    known_ = std::move(fitness);
}

std::optional<pagmo::vector_double> IslandForecast::Answer(const pagmo::vector_double& x) {
    if (foreseeing_) {
        asked_.insert(asked_.end(), x.begin(), x.end());
        // Every fitness here is finite, so this one is never kept over any.
        return pagmo::vector_double(objectives_, std::numeric_limits<double>::infinity());
    }
    const std::size_t at = next_ * variables_;
    if (x.size() != variables_ || at + variables_ > asked_.size() ||
        (next_ + 1) * objectives_ > known_.size() ||
        std::memcmp(x.data(), asked_.data() + at, variables_ * sizeof(double)) != 0) {
        return std::nullopt;
    }
    const auto f = known_.begin() + static_cast<std::ptrdiff_t>(next_ * objectives_);
    ++next_;
    ++answered_;
    return pagmo::vector_double(f, f + static_cast<std::ptrdiff_t>(objectives_));
}
