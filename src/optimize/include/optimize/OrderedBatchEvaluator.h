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

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

class WorkerPool; // sim/WorkerPool.h

// Spreads every batch over several processes that run the same seeded search side by side: each
// plays its own share of the candidates, and all of them receive every fitness in candidate
// order, so each process's search goes on from the same population.
class BatchSharing {
  public:
    virtual ~BatchSharing() = default;

    // The candidates [first, first + count) of `total` that this process plays.
    virtual std::pair<std::size_t, std::size_t> Share(std::size_t total) const = 0;

    // Joins every process's fitnesses of its share (`perCandidate` values a candidate) into the
    // whole batch's, on every process. `failed` says this process could not play its share;
    // returns false when any process could not, so that all of them fail together.
    virtual bool Gather(const pagmo::vector_double& mine, bool failed, std::size_t total,
                        std::size_t perCandidate, pagmo::vector_double& all) const = 0;
};

class OrderedBatchEvaluator {
  public:
    explicit OrderedBatchEvaluator(int threads = 1,
                                   std::shared_ptr<const BatchSharing> sharing = nullptr);

    // `batch` holds the candidates' vectors one after another; the result their fitnesses in
    // the same order. Throws std::invalid_argument for a problem that is not a TimingProblem.
    pagmo::vector_double operator()(const pagmo::problem& problem,
                                    const pagmo::vector_double& batch) const;

    std::string get_name() const { return "ordered threads"; }
    pagmo::thread_safety get_thread_safety() const { return pagmo::thread_safety::constant; }

    int Threads() const { return threads_; }

  private:
    // The candidates [first, first + count) of `batch`, on this process's threads.
    pagmo::vector_double Play(const pagmo::problem& problem, const pagmo::vector_double& batch,
                              std::size_t first, std::size_t count) const;

    // The threads live as long as the evaluator and its copies: starting a team for every
    // batch cost more than a generation of short runs takes to play.
    struct Team;

    int threads_;
    std::shared_ptr<const BatchSharing> sharing_; // none: this process plays the whole batch
    std::shared_ptr<Team> team_;
};
