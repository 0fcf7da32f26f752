#pragma once

// The muscle-timing search as a pagmo problem: one candidate's fitness is one played run
// (TimingRun.h), negated, since pagmo minimises. The problem holds its own copy of the scene it
// plays from and changes nothing while it plays, so one problem can evaluate candidates on many
// threads at once.

#include "TimingRun.h"

#include <pagmo/problem.hpp>
#include <pagmo/threading.hpp>
#include <pagmo/types.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TimingProblem {
  public:
    TimingProblem() = default; // pagmo asks for one; it plays the default of an empty scene
    TimingProblem(const Scene& base, const TimingRunSettings& settings);

    // {-score} or, when the effort is measured, {-score, effort}.
    pagmo::vector_double fitness(const pagmo::vector_double& x) const;
    pagmo::vector_double::size_type get_nobj() const { return settings_.effort ? 2 : 1; }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const;
    std::string get_name() const { return "muscle timing"; }
    // Every call plays a copy of the shared, unchanging base scene.
    pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::constant; }

    // The score of `x` (larger is better): what fitness negates.
    double Score(const pagmo::vector_double& x) const;

    const std::vector<int>& Muscles() const { return muscles_; }
    const TimingRunSettings& Settings() const { return settings_; }

  private:
    // Shared by the copies pagmo makes; never changed after construction.
    std::shared_ptr<const Scene> base_;
    TimingRunSettings settings_;
    std::vector<int> muscles_;
};
