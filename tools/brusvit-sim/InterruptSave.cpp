/*
 * Runs a watcher thread that polls the interrupt flag and writes the best timing offered so far.
 * Offer, Stop and the watcher share the best timing and the stop flag under one mutex.
 */
#include "InterruptSave.h"

#include <chrono>
#include <cstdio>

// watcher_ is the last member declared, so the thread starts only once the mutex and the other
// fields exist.
InterruptSave::InterruptSave(const std::atomic<int>& interrupted, std::string target, Save save)
    : interrupted_(interrupted), target_(std::move(target)), save_(std::move(save)),
      watcher_([this] { Watch(); }) {}

void InterruptSave::Offer(const std::vector<double>& timing, double score, int generation) {
    if (timing.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // The first offer is taken whatever its score, even a negative one; after that a tie keeps the
    // earlier timing.
    if (bestGeneration_ < 0 || score > bestScore_) {
        best_ = timing;
        bestScore_ = score;
        bestGeneration_ = generation;
    }
}

void InterruptSave::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void InterruptSave::Watch() {
    // A signal handler can only set the flag, so it is looked at often: 20 ms is nothing next to
    // mpirun's second and costs nothing next to a search.
    constexpr std::chrono::milliseconds kLook{20};
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (interrupted_.load() != 0 && bestGeneration_ >= 0) {
            // The mutex stays held during the save, so best_ cannot change under it, and Offer and
            // Stop block until it ends.
            const std::string problem = save_(best_);
            if (problem.empty()) {
                std::fprintf(stderr,
                             "%s: best %.9g so far (generation %d) saved on the interrupt; the "
                             "search ends after the running generation\n",
                             target_.c_str(), bestScore_, bestGeneration_);
            } else {
                std::fprintf(stderr, "brusvit-sim: %s\n", problem.c_str());
            }
            // One attempt is made, successful or not; later offers are not written by this thread.
            return;
        }
        wake_.wait_for(lock, kLook);
    }
}
