/*
 * Answers the islands' fitness requests in one of two ways, fixed by the constructor used. With an
 * evaluator, an island's thread leaves a pointer to its batch in its slot and sleeps, while the
 * thread inside Generation waits until waiting and finished islands add up to all of them, plays
 * the round and wakes the islands. With a queue, a request is played through the queue straight
 * from the asking thread. lock_ guards the slots, the counters and the generation number; the
 * taken counts may grow without it, so their sum is read between generations.
 */
#include "IslandRendezvous.h"

#include <stdexcept>
#include <utility>

IslandRendezvous::IslandRendezvous(pagmo::problem problem, OrderedBatchEvaluator evaluate,
                                   int islands)
    : problem_(std::move(problem)), evaluate_(std::move(evaluate)),
      slots_(static_cast<std::size_t>(islands < 1 ? 1 : islands)), stepFailures_(slots_.size()),
      taken_(slots_.size(), 0) {
    threads_.reserve(slots_.size());
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        // The threads start last in the constructor and threads_ is the last member declared, so
        // the lock, the conditions and the slots exist before a loop touches them.
        threads_.emplace_back([this, i] { IslandLoop(i); });
    }
}

IslandRendezvous::IslandRendezvous(pagmo::problem problem, std::shared_ptr<RunQueue> queue,
                                   int islands)
    : problem_(std::move(problem)), queue_(std::move(queue)),
      slots_(static_cast<std::size_t>(islands < 1 ? 1 : islands)), stepFailures_(slots_.size()),
      taken_(slots_.size(), 0) {}

IslandRendezvous::~IslandRendezvous() {
    {
        // Set under the lock: a thread that has just found closing_ false but does not sleep yet
        // would otherwise miss the wake-up, and join would hang.
        const std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
    }
    toIslands_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

pagmo::vector_double IslandRendezvous::EvaluateNow(const pagmo::vector_double& batch) {
    pagmo::vector_double fitness = queue_ ? queue_->Play(batch) : evaluate_(problem_, batch);
    played_ += static_cast<std::int64_t>(batch.size() / problem_.get_nx());
    return fitness;
}

std::int64_t IslandRendezvous::Evaluations() const {
    std::int64_t all = played_;
    for (const std::int64_t taken : taken_) {
        all += taken;
    }
    return all;
}

pagmo::vector_double IslandRendezvous::Evaluate(int island, const pagmo::vector_double& batch) {
    return Request(island, batch, true);
}

pagmo::vector_double IslandRendezvous::Prefetch(int island, const pagmo::vector_double& batch) {
    return Request(island, batch, false);
}

pagmo::vector_double IslandRendezvous::Request(int island, const pagmo::vector_double& batch,
                                               bool counted) {
    const std::int64_t count = static_cast<std::int64_t>(batch.size() / problem_.get_nx());
    if (queue_) {
        pagmo::vector_double fitness = queue_->Play(batch);
        Count(island, counted ? count : 0);
        return fitness;
    }
    std::unique_lock<std::mutex> lock(lock_);
    Slot& slot = slots_[static_cast<std::size_t>(island)];
    // The slot only borrows the caller's vector. That holds because this call does not return
    // before the round has cleared `waiting`.
    slot.request = &batch;
    slot.failure = nullptr;
    slot.waiting = true;
    ++waiting_;
    toCoordinator_.notify_one();
    // Sleeping islands and islands between generations share one condition, so each wakes on any
    // notice and must check its own slot.
    toIslands_.wait(lock, [&] { return !slot.waiting; });
    if (slot.failure) {
        std::rethrow_exception(slot.failure);
    }
    Count(island, counted ? count : 0);
    return std::move(slot.answer);
}

void IslandRendezvous::IslandLoop(int island) {
    std::uint64_t done = 0;
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        // Comparing numbers rather than waiting for a signal lets a thread that arrives late still
        // see the new generation: with done 0 and generation_ 1 it goes on without sleeping.
        toIslands_.wait(lock, [&] { return closing_ || generation_ != done; });
        if (closing_) {
            return;
        }
        done = generation_;
        // The reference stays valid without the lock, since Generation returns only once every
        // island has counted itself finished.
        const std::function<void(int)>& step = *step_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            step(island);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Stored on success too: the null pointer clears what an earlier generation left here.
        stepFailures_[static_cast<std::size_t>(island)] = failure;
        ++finished_;
        toCoordinator_.notify_one();
    }
}

void IslandRendezvous::Generation(const std::function<void(int)>& step) {
    if (queue_) {
        throw std::logic_error("islands without rounds evolve on an island team");
    }
    const int islands = static_cast<int>(slots_.size());
    std::unique_lock<std::mutex> lock(lock_);
    step_ = &step;
    finished_ = 0;
    waiting_ = 0;
    ++generation_;
    toIslands_.notify_all();
    for (;;) {
        // With four islands, three waiting and one finished make a round of three requests; four
        // finished end the generation.
        toCoordinator_.wait(lock, [&] { return waiting_ + finished_ == islands; });
        if (waiting_ == 0) {
            break;
        }
        ServeRound(lock);
    }
    step_ = nullptr;
    for (const std::exception_ptr& failure : stepFailures_) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

// Called with the lock held and every island either waiting or finished; the islands that wait
// cannot change their requests meanwhile, so the batch is built and played without the lock.
void IslandRendezvous::ServeRound(std::unique_lock<std::mutex>& lock) {
    const std::size_t nx = problem_.get_nx();
    const std::size_t nf = problem_.get_nf();
    pagmo::vector_double batch;
    std::vector<std::size_t> counts(slots_.size(), 0);
    bool partial = false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].waiting) {
            const pagmo::vector_double& request = *slots_[i].request;
            // Left-over values would shift the candidates of every later island in the joined
            // batch. The throw waits for the try block below, so the failure reaches the waiting
            // islands instead of leaving them asleep.
            partial = partial || request.size() % nx != 0;
            counts[i] = request.size() / nx;
            batch.insert(batch.end(), request.begin(), request.end());
        }
    }
    lock.unlock();
    pagmo::vector_double fitness;
    std::exception_ptr failure;
    try {
        if (partial) {
            throw std::invalid_argument("an island asked for a batch of partial vectors");
        }
        fitness = evaluate_(problem_, batch);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    std::size_t at = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.waiting) {
            continue;
        }
        if (failure) {
            slot.failure = failure;
        } else {
            // `at` counts candidates, not values. With requests of 2 and 3 candidates and nf 1,
            // the second island gets fitnesses 2 to 4.
            slot.answer.assign(fitness.begin() + static_cast<std::ptrdiff_t>(at * nf),
                               fitness.begin() +
                                   static_cast<std::ptrdiff_t>((at + counts[i]) * nf));
        }
        at += counts[i];
        slot.waiting = false;
    }
    // Reset here, before the lock is released, and not by the woken islands: otherwise the
    // coordinator could find the old sum still complete and serve a round without requests.
    waiting_ = 0;
    toIslands_.notify_all();
}
