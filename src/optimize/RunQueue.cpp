/*
 * Plays batches from several callers on shared threads, one candidate at a time. Play puts a batch
 * that lives on its own stack into open_ and sleeps; the workers claim candidates from the oldest
 * open batch, play them unlocked and wake the caller when `done` reaches `count`. Without workers,
 * callers play their batches themselves, one caller at a time under alone_. Where both locks are
 * needed, alone_ is taken before lock_.
 */
#include "RunQueue.h"

#include "TimingProblem.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace {

// About a short run's time.
constexpr int kPollMicroseconds = 200;

} // namespace

RunQueue::RunQueue(pagmo::problem problem, int threads)
    : problem_(std::move(problem)), nx_(problem_.get_nx()), nf_(problem_.get_nf()) {
    if (problem_.extract<TimingProblem>() == nullptr) {
        throw std::invalid_argument("the run queue plays muscle-timing problems only");
    }
    // A single thread would only stand in for the sleeping caller, so 1 or less starts no workers.
    const int size = threads > 1 ? threads : 0;
    threads_.reserve(static_cast<std::size_t>(size));
    for (int t = 0; t < size; ++t) {
        threads_.emplace_back([this] { Work(); });
    }
}

RunQueue::~RunQueue() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        closing_ = true;
    }
    toThreads_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

pagmo::vector_double RunQueue::Play(const pagmo::vector_double& batch) {
    if (batch.size() % nx_ != 0) {
        throw std::invalid_argument("a batch of partial vectors");
    }
    Batch mine;
    mine.x = &batch;
    mine.count = batch.size() / nx_;
    mine.fitness.resize(mine.count * nf_);
    // An empty batch must not enter the queue: a worker raises `next` before comparing it with
    // `count`, so 1 would never match 0 and the batch would stay at the front.
    if (mine.count == 0) {
        return {};
    }
    if (threads_.empty()) {
        const std::lock_guard<std::mutex> playing(alone_);
        // Read under alone_ here and under lock_ below; Cancel holds both when it writes the flag.
        if (cancelled_) {
            throw std::runtime_error("the search has ended");
        }
        for (std::size_t k = 0; k < mine.count; ++k) {
            PlayOne(mine, k, mine.failure);
        }
        if (mine.failure) {
            std::rethrow_exception(mine.failure);
        }
        return std::move(mine.fitness);
    }
    std::unique_lock<std::mutex> lock(lock_);
    if (cancelled_) {
        throw std::runtime_error("the search has ended");
    }
    open_.push_back(&mine);
    anyOpen_.store(true, std::memory_order_relaxed);
    toThreads_.notify_all();
    // Waits for candidates played, not handed out, since workers still write into `mine` after it
    // has left open_.
    mine.finished.wait(lock, [&] { return mine.done == mine.count; });
    if (mine.failure) {
        std::rethrow_exception(mine.failure);
    }
    return std::move(mine.fitness);
}

void RunQueue::Cancel() {
    const std::lock_guard<std::mutex> playing(alone_); // a caller playing alone finishes first
    const std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
    for (Batch* batch : open_) {
        // Candidates not handed out count as done, those being played do not. With count 10, next
        // 6 and done 4, done becomes 8, and the two still playing bring it to 10 and wake the
        // caller.
        batch->done += batch->count - batch->next;
        batch->next = batch->count;
        if (!batch->failure) {
            batch->failure = std::make_exception_ptr(std::runtime_error("the search has ended"));
        }
        if (batch->done == batch->count) {
            batch->finished.notify_one();
        }
    }
    open_.clear();
    anyOpen_.store(false, std::memory_order_relaxed);
}

void RunQueue::Work() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        AwaitWork(lock);
        // Closing alone does not end a worker: while batches are open it goes on playing them.
        if (open_.empty()) {
            return; // closing, and no caller waits
        }
        Batch& batch = *open_.front();
        const std::size_t k = batch.next++;
        // The batch leaves the queue once its last candidate is claimed, though others may still
        // be playing.
        if (batch.next == batch.count) {
            open_.pop_front();
            anyOpen_.store(!open_.empty(), std::memory_order_relaxed);
        }
        lock.unlock();
        std::exception_ptr failure;
        PlayOne(batch, k, failure);
        lock.lock();
        if (failure && !batch.failure) {
            batch.failure = failure;
        }
        if (++batch.done == batch.count) {
            // Notified with the lock held: the caller cannot wake and destroy the batch, and this
            // condition with it, until the worker lets go. After that the worker must not touch
            // the batch.
            batch.finished.notify_one();
        }
    }
}

void RunQueue::PlayOne(Batch& batch, std::size_t k, std::exception_ptr& failure) const {
    try {
        const auto from = batch.x->begin() + static_cast<std::ptrdiff_t>(k * nx_);
        const pagmo::vector_double f = problem_.extract<TimingProblem>()->fitness(
            pagmo::vector_double(from, from + static_cast<std::ptrdiff_t>(nx_)));
        std::copy(f.begin(), f.end(), batch.fitness.begin() + static_cast<std::ptrdiff_t>(k * nf_));
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
}

void RunQueue::AwaitWork(std::unique_lock<std::mutex>& lock) {
    if (!open_.empty() || closing_) {
        return;
    }
    lock.unlock();
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kPollMicroseconds);
    // The flag is only a hint, so relaxed order is enough; open_ is checked again under the lock.
    // Polling briefly spares a sleep and a wake-up when the next batch follows closely.
    while (!anyOpen_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    lock.lock();
    toThreads_.wait(lock, [&] { return closing_ || !open_.empty(); });
}
