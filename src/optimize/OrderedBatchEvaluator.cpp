#include "OrderedBatchEvaluator.h"

#include "TimingProblem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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
        mine.assign(share * problem.get_nf(), 0.0);
    }
    pagmo::vector_double all;
    const bool everyShare =
        sharing_->Gather(mine, failure != nullptr, count, problem.get_nf(), all);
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

    // Each worker claims the next candidate and writes only that candidate's slots.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                const std::size_t k = first + i;
                const pagmo::vector_double x(batch.begin() + k * nx, batch.begin() + (k + 1) * nx);
                const pagmo::vector_double f = timing->fitness(x);
                std::copy(f.begin(), f.end(), result.begin() + i * nf);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(threads_), count);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> team;
        team.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t) {
            team.emplace_back(work);
        }
        work();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}
