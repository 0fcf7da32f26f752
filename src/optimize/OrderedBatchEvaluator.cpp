/*
 * Plays a batch of candidates on a pool of threads and, when a sharing is given, only this
 * process's part of it. The call operator asks the sharing for a range, Play fills a result for
 * that range, and Gather joins the parts into the full batch. Without a sharing, Play covers the
 * whole batch and its result is returned directly.
 */
#include "OrderedBatchEvaluator.h"

#include "TimingProblem.h"
#include "base/WorkerPool.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

// One batch at a time plays on the pool; copies of the evaluator share it.
struct OrderedBatchEvaluator::Team {
    explicit Team(int size) : pool(size) {}
    std::mutex lock;
    WorkerPool pool;
};

OrderedBatchEvaluator::OrderedBatchEvaluator(int threads,
                                             std::shared_ptr<const BatchSharing> sharing)
    : threads_(threads < 1 ? 1 : threads), sharing_(std::move(sharing)),
      team_(threads_ > 1 ? std::make_shared<Team>(threads_) : nullptr) {}

pagmo::vector_double OrderedBatchEvaluator::operator()(const pagmo::problem& problem,
                                                       const pagmo::vector_double& batch) const {
    const std::size_t nx = problem.get_nx();
    const std::size_t count = nx == 0 ? 0 : batch.size() / nx;
    if (!sharing_) {
        return Play(problem, batch, 0, count);
    }
    // A failure is passed on to every process before it is thrown here, so that none of them
    // waits for a share that never comes.
    const auto [first, share] = sharing_->Share(count);
    pagmo::vector_double mine;
    std::exception_ptr failure;
    try {
        mine = Play(problem, batch, first, share);
    } catch (...) {
        failure = std::current_exception();
        // Gather still gets a part of the agreed size. The zeros never reach this caller, because
        // the failure is rethrown below.
        mine.assign(share * problem.get_nf(), 0.0);
    }
    pagmo::vector_double all;
    const bool everyShare =
        sharing_->Gather(mine, failure != nullptr, count, problem.get_nf(), all);
    // This process's own failure goes first, since it says more than the general message below.
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!everyShare) {
        throw std::runtime_error("another process could not play its share of the batch");
    }
    return all;
}

pagmo::vector_double OrderedBatchEvaluator::Play(const pagmo::problem& problem,
                                                 const pagmo::vector_double& batch,
                                                 std::size_t first, std::size_t count) const {
    const TimingProblem* timing = problem.extract<TimingProblem>();
    if (timing == nullptr) {
        throw std::invalid_argument(
            "the ordered batch evaluator plays muscle-timing problems only");
    }
    const std::size_t nx = problem.get_nx();
    const std::size_t nf = problem.get_nf();
    pagmo::vector_double result(count * nf);

    // Each piece plays candidates of its own and writes only their slots; which thread plays a
    // candidate changes nothing it computes.
    const int pieces = static_cast<int>(
        std::min<std::size_t>(count, static_cast<std::size_t>(WorkerPool::kMaxPieces)));
    std::exception_ptr failure;
    std::mutex failureLock;
    auto play = [&](int /*phase*/, int piece) {
        for (std::size_t i = static_cast<std::size_t>(piece); i < count;
             i += static_cast<std::size_t>(pieces)) {
            try {
                // `k` counts in the whole batch and `i` in this share: with first 6 and i 2,
                // candidate 8 is read and slot 2 written.
                const std::size_t k = first + i;
                const pagmo::vector_double x(batch.begin() + k * nx, batch.begin() + (k + 1) * nx);
                const pagmo::vector_double f = timing->fitness(x);
                std::copy(f.begin(), f.end(), result.begin() + i * nf);
            } catch (...) {
                // Caught for each candidate, so the rest still play and no exception leaves a
                // piece. When several fail on different threads, timing decides which failure is
                // kept.
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    if (!team_ || count <= 1) {
        for (int piece = 0; piece < pieces; ++piece) {
            play(0, piece);
        }
    } else {
        auto pieceCount = [&](int /*phase*/) { return pieces; };
        // Held for the whole run, so a second caller waits here until the pool is free.
        const std::lock_guard<std::mutex> lock(team_->lock);
        team_->pool.Run(team_->pool.size(), 1, pieceCount, play);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}
