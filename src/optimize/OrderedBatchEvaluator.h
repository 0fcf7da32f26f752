#pragma once

// A pagmo batch fitness evaluator that spreads a batch over a fixed number of threads and puts
// every fitness back in the slot of its candidate. Each candidate's fitness depends only on its
// own decision vector, so the batch's result is the same bits for every thread count, and the
// search that reads it goes the same way.
//
// It evaluates a TimingProblem (TimingProblem.h) through the problem's own object rather than
// through pagmo::problem::fitness: pagmo's bfe wrapper counts the batch's evaluations itself,
// and the problem's fitness would count each one again.

#include <pagmo/problem.hpp>
#include <pagmo/threading.hpp>
#include <pagmo/types.hpp>

#include <string>

class OrderedBatchEvaluator {
  public:
    explicit OrderedBatchEvaluator(int threads = 1) : threads_(threads < 1 ? 1 : threads) {}

    // `batch` holds the candidates' vectors one after another; the result their fitnesses in
    // the same order. Throws std::invalid_argument for a problem that is not a TimingProblem.
    pagmo::vector_double operator()(const pagmo::problem& problem,
                                    const pagmo::vector_double& batch) const;

    std::string get_name() const { return "ordered threads"; }
    pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::constant; }

    int Threads() const { return threads_; }

  private:
    int threads_;
};
