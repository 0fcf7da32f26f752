/*
 * Presents played runs to pagmo as a problem to minimise, with one objective or two. The
 * constructor copies the scene once behind a shared pointer and looks up its muscles; each fitness
 * call then plays one candidate from them and negates its score, leaving effort as it is.
 */
#include "TimingProblem.h"

TimingProblem::TimingProblem(const Scene& base, const TimingRunSettings& settings)
    : base_(std::make_shared<const Scene>(base)), settings_(settings),
      muscles_(MuscleLinks(base.design)) {}

double TimingProblem::Score(const pagmo::vector_double& x) const {
    if (!base_) {
        return kWorstScore;
    }
    return PlayCandidate(*base_, settings_, muscles_, x).score;
}

pagmo::vector_double TimingProblem::fitness(const pagmo::vector_double& x) const {
    if (!settings_.effort) {
        return {-Score(x)};
    }
    // A default-constructed problem has no scene, yet must still return two values, as get_nobj
    // promises.
    if (!base_) {
        return {-kWorstScore, 0};
    }
    const TimingRunResult run = PlayCandidate(*base_, settings_, muscles_, x);
    return {-run.score, run.effort};
}

std::pair<pagmo::vector_double, pagmo::vector_double> TimingProblem::get_bounds() const {
    std::pair<pagmo::vector_double, pagmo::vector_double> bounds;
    VariableBounds(static_cast<int>(muscles_.size()), settings_.rateToo, bounds.first,
                   bounds.second);
    if (bounds.first.empty()) { // pagmo needs a variable: a design without muscles gets a dummy
        bounds = {{0}, {1}};
    }
    return bounds;
}
