#pragma once

// The runs of one search on a team of threads of its own, from batches that several islands hand
// in whenever they are ready. Each caller waits for its own batch only, so an island that has its
// fitnesses evolves on while the others' runs still play, and the threads stay busy across the
// islands' generations instead of waiting for the longest run of each. The threads take one
// candidate at a time, those of earlier batches first.
//
// A candidate's fitness depends on its vector alone, so which thread plays it, and when,
// changes none of the bits. With one thread the callers play their batches themselves, one
// caller at a time, and nothing is handed over.

#include <pagmo/problem.hpp>
#include <pagmo/types.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class RunQueue {
  public:
    // `problem` holds the TimingProblem every candidate is played on.
    RunQueue(pagmo::problem problem, int threads);
    ~RunQueue();
    RunQueue(const RunQueue&) = delete;
    RunQueue& operator=(const RunQueue&) = delete;

    // The fitnesses of `batch` (the problem's nx values a candidate), in its order. Throws what
    // playing a candidate threw, or std::invalid_argument for a batch of partial vectors.
    pagmo::vector_double Play(const pagmo::vector_double& batch);

    // Plays no more: the candidates not yet taken are dropped, and each Play waiting for them,
    // or called from now on, throws once the runs under way are over. For a search that has
    // ended while islands were ahead of it.
    void Cancel();

  private:
    struct Batch {
        const pagmo::vector_double* x = nullptr;
        pagmo::vector_double fitness;
        std::size_t count = 0;
        std::size_t next = 0; // the first candidate no thread has taken
        std::size_t done = 0;
        std::exception_ptr failure;
        std::condition_variable finished; // its caller's alone: many islands may wait
    };

    void Work();
    // Plays candidate k of `batch` into its fitnesses; keeps the first failure.
    void PlayOne(Batch& batch, std::size_t k, std::exception_ptr& failure) const;
    // Polls for a candidate for a moment before blocking: an island's next batch often comes
    // within a run's time, and waking a blocked thread can take longer on a busy machine.
    void AwaitWork(std::unique_lock<std::mutex>& lock);

    pagmo::problem problem_;
    std::size_t nx_;
    std::size_t nf_;
    std::mutex lock_;
    std::condition_variable toThreads_;
    std::deque<Batch*> open_;          // batches with candidates not taken yet, oldest first
    std::atomic<bool> anyOpen_{false}; // open_ is not empty, for polling without the lock
    std::mutex alone_;                 // with one thread: the caller that plays
    bool closing_ = false;
    bool cancelled_ = false;
    std::vector<std::thread> threads_;
};
