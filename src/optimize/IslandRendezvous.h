#pragma once

// Several islands of one search evolve side by side, each on a thread of its own, and every
// candidate any of them asks for is played in one batch with everyone else's. An island's
// algorithm asks for fitnesses from inside its evolve call (a whole batch or one candidate at a
// time); the request waits here until every island either has a request waiting or has finished
// its generation. Then the calling thread plays the waiting requests as one batch, in island
// order, on the evaluator's threads (and, through its sharing, on every MPI rank), and hands
// each island its own fitnesses back.
//
// Which requests form a round depends only on what the islands' algorithms ask for, never on
// which thread gets there first, so the rounds, the batches and every fitness are the same at
// any thread count and on every rank.
//
// Made with a run queue instead (RunQueue.h), it has no rounds and no threads of its own: the
// islands evolve on an IslandTeam's threads (IslandTeam.h) and each request is played on the
// queue as soon as it is made. A search on one process needs no rounds, since every fitness
// depends on its vector alone; only processes that share batches must meet in the same ones.

#include "OrderedBatchEvaluator.h"
#include "RunQueue.h"

#include <pagmo/problem.hpp>
#include <pagmo/types.hpp>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class IslandRendezvous {
  public:
    // `problem` holds the TimingProblem every request is played on.
    IslandRendezvous(pagmo::problem problem, OrderedBatchEvaluator evaluate, int islands);
    IslandRendezvous(pagmo::problem problem, std::shared_ptr<RunQueue> queue, int islands);
    ~IslandRendezvous();
    IslandRendezvous(const IslandRendezvous&) = delete;
    IslandRendezvous& operator=(const IslandRendezvous&) = delete;

    // From island `island`'s thread (inside Generation, with rounds): the fitnesses of `batch` (the
    // problem's nx values a candidate). Throws what playing the round threw.
    pagmo::vector_double Evaluate(int island, const pagmo::vector_double& batch);

    // As Evaluate, for runs that are not yet asked for (IslandForecast.h): Evaluations() leaves
    // them out, and counts them as the island's algorithm takes their fitnesses (Count).
    pagmo::vector_double Prefetch(int island, const pagmo::vector_double& batch);

    // With rounds: runs step(i) for every island i on the island's thread and serves the rounds
    // of requests on the calling thread until every step has returned. Rethrows the failure of
    // the lowest island that failed.
    void Generation(const std::function<void(int)>& step);

    // Plays `batch` on the calling thread's evaluator directly, outside any generation.
    pagmo::vector_double EvaluateNow(const pagmo::vector_double& batch);

    // Candidates played so far for an algorithm that asked for them, and prefetched ones it took:
    // those played by EvaluateNow and every island's. Read while no island evolves.
    std::int64_t Evaluations() const;
    // Island `island`'s, from its own thread.
    std::int64_t Taken(int island) const { return taken_[static_cast<std::size_t>(island)]; }
    // From island `island`'s thread: `count` prefetched candidates were taken.
    void Count(int island, std::int64_t count) {
        taken_[static_cast<std::size_t>(island)] += count;
    }

  private:
    struct Slot {
        const pagmo::vector_double* request = nullptr;
        pagmo::vector_double answer;
        std::exception_ptr failure;
        bool waiting = false;
    };

    void IslandLoop(int island);
    void ServeRound(std::unique_lock<std::mutex>& lock);
    pagmo::vector_double Request(int island, const pagmo::vector_double& batch, bool counted);

    pagmo::problem problem_;
    OrderedBatchEvaluator evaluate_;
    std::shared_ptr<RunQueue> queue_; // none: rounds
    std::int64_t played_ = 0;         // by EvaluateNow

    std::mutex lock_;
    std::condition_variable toCoordinator_;
    std::condition_variable toIslands_;
    std::vector<Slot> slots_;
    std::vector<std::exception_ptr> stepFailures_;
    std::vector<std::int64_t> taken_; // by each island, written on its thread only
    const std::function<void(int)>* step_ = nullptr;
    std::uint64_t generation_ = 0; // the islands start a step when it grows
    int waiting_ = 0;              // islands with a request not answered yet
    int finished_ = 0;             // islands done with this generation's step
    bool closing_ = false;
    std::vector<std::thread> threads_;
};
