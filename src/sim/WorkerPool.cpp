#include "WorkerPool.h"

#include <algorithm>

namespace {

// A few microseconds of polling before a wait blocks: a phase of a large scene finishes on the
// other members within that time, while a member that waits for a descheduled one gives its
// core back soon.
constexpr int kSpins = 2000;

constexpr std::uint32_t kJobMask = 0xFFFFFF;
constexpr int kFinished = 255; // the phase of a finished job's ticket

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

inline std::uint64_t MakeTicket(std::uint32_t job, int phase, int next, int count) {
    return static_cast<std::uint64_t>(job & kJobMask) << 40 |
           static_cast<std::uint64_t>(phase) << 32 | static_cast<std::uint64_t>(next) << 16 |
           static_cast<std::uint64_t>(count);
}
inline std::uint32_t TicketJob(std::uint64_t t) {
    return static_cast<std::uint32_t>(t >> 40);
}
inline int TicketPhase(std::uint64_t t) {
    return static_cast<int>((t >> 32) & 0xFF);
}
inline int TicketNext(std::uint64_t t) {
    return static_cast<int>((t >> 16) & 0xFFFF);
}
inline int TicketCount(std::uint64_t t) {
    return static_cast<int>(t & 0xFFFF);
}
constexpr std::uint64_t kOnePiece = std::uint64_t{1} << 16;

} // namespace

WorkerPool::WorkerPool(int size)
    : size_(std::max(size, 1)), starts_(std::make_unique<StartWord[]>(size_)) {}

WorkerPool::~WorkerPool() {
    stopping_ = true;
    for (std::size_t w = 0; w < workers_.size(); ++w) {
        starts_[w + 1].generation.fetch_add(1);
    }
    WakeSleepers();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void WorkerPool::EnsureWorkers(int count) {
    while (static_cast<int>(workers_.size()) + 1 < count) {
        const int member = static_cast<int>(workers_.size()) + 1;
        workers_.emplace_back([this, member] { WorkerLoop(member); });
    }
}

std::uint64_t WorkerPool::PhaseTicket(std::uint32_t job, int phase) const {
    // Phases without pieces are finished as soon as they begin.
    while (phase < phases_) {
        const int count = std::clamp(count_(countContext_, phase), 0, kMaxPieces);
        if (count > 0) {
            return MakeTicket(job, phase, 0, count);
        }
        ++phase;
    }
    return MakeTicket(job, kFinished, 0, 0);
}

void WorkerPool::Start(int members, int phases, CountFunction count, void* countContext,
                       PieceFunction piece, void* pieceContext) {
    members = std::clamp(members, 1, size_);
    phases_ = std::clamp(phases, 0, kMaxPhases);
    count_ = count;
    countContext_ = countContext;
    piece_ = piece;
    pieceContext_ = pieceContext;
    const std::uint32_t job = (job_.load(std::memory_order_relaxed) + 1) & kJobMask;
    finished_.store(0, std::memory_order_relaxed);
    const std::uint64_t first = PhaseTicket(job, 0);
    if (members == 1 || TicketPhase(first) == kFinished) {
        ticket_.store(first, std::memory_order_relaxed);
        job_.store(job, std::memory_order_relaxed);
        Work(job);
        return;
    }
    EnsureWorkers(members);
    // Sequentially consistent, as every store a sleeper may wait for (see WakeSleepers).
    ticket_.store(first);
    job_.store(job);
    for (int member = 1; member < members; ++member) {
        starts_[member].generation.fetch_add(1);
    }
    WakeSleepers();
    Work(job);
}

void WorkerPool::WorkerLoop(int member) {
    std::uint32_t seen = 0;
    for (;;) {
        AwaitChange(starts_[member].generation, seen);
        seen = starts_[member].generation.load();
        if (stopping_) {
            return;
        }
        Work(job_.load());
    }
}

void WorkerPool::Work(std::uint32_t job) {
    std::uint64_t t = ticket_.load(std::memory_order_acquire);
    for (;;) {
        if (TicketJob(t) != job || TicketPhase(t) == kFinished) {
            return;
        }
        if (TicketNext(t) >= TicketCount(t)) {
            // Every piece of the phase is claimed: wait for its last one to finish.
            AwaitChange(ticket_, t);
            t = ticket_.load(std::memory_order_acquire);
            continue;
        }
        if (!ticket_.compare_exchange_weak(t, t + kOnePiece, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            continue; // t now holds the ticket as it is
        }
        const int phase = TicketPhase(t);
        piece_(pieceContext_, phase, TicketNext(t));
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 ==
            static_cast<std::uint32_t>(TicketCount(t))) {
            Advance(job, phase);
        }
        t = ticket_.load(std::memory_order_acquire);
    }
}

void WorkerPool::Advance(std::uint32_t job, int phase) {
    // No piece of the next phase can finish before its ticket is out, so the count restarts
    // here.
    finished_.store(0, std::memory_order_relaxed);
    ticket_.store(PhaseTicket(job, phase + 1));
    WakeSleepers();
}

template <typename Word> void WorkerPool::AwaitChange(const std::atomic<Word>& word, Word seen) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (word.load(std::memory_order_acquire) != seen) {
            return;
        }
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    wake_.wait(lock, [&] { return word.load() != seen; });
    sleepers_.fetch_sub(1);
}

void WorkerPool::WakeSleepers() {
    // The change this wakes for is already stored (sequentially consistent, as is the count of
    // sleepers): a waiter not yet counted will see it when it checks under the mutex.
    if (sleepers_.load() > 0) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
    }
}
