#include "WorkerPool.h"
#include "SpinPause.h"

#include <algorithm>
#include <chrono>

#include <sched.h>

namespace {

// A few microseconds of polling before a wait blocks: a phase of a large scene finishes on the
// other members within that time, while a member that waits for a descheduled one gives its
// core back soon.
constexpr int kSpins = 2000;

constexpr std::uint32_t kJobMask = 0xFFFFFF;
constexpr int kFinished = 255; // the phase of a finished job's ticket

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The ticket: the job (24 bits), the phase (8 bits; kFinished once the job is done), the
// phase's number of pieces and the job's number of members (16 bits each).
inline std::uint64_t MakeTicket(std::uint32_t job, int phase, int count, int members) {
    return static_cast<std::uint64_t>(job & kJobMask) << 40 |
           static_cast<std::uint64_t>(phase) << 32 | static_cast<std::uint64_t>(count) << 16 |
           static_cast<std::uint64_t>(members);
}
// A member's claim word: the job and the phase as in the ticket, then the next unclaimed piece
// of the member's share and the end of that share (16 bits each).
inline std::uint64_t MakeClaim(std::uint32_t job, int phase, int next, int end) {
    return MakeTicket(job, phase, next, end);
}
inline std::uint32_t TicketJob(std::uint64_t t) {
    return static_cast<std::uint32_t>(t >> 40);
}
inline int TicketPhase(std::uint64_t t) {
    return static_cast<int>((t >> 32) & 0xFF);
}
inline int TicketCount(std::uint64_t t) {
    return static_cast<int>((t >> 16) & 0xFFFF);
}
inline int TicketMembers(std::uint64_t t) {
    return static_cast<int>(t & 0xFFFF);
}
inline int ClaimNext(std::uint64_t c) {
    return TicketCount(c);
}
inline int ClaimEnd(std::uint64_t c) {
    return TicketMembers(c);
}
// The same job and phase.
inline bool SamePhase(std::uint64_t a, std::uint64_t b) {
    return (a >> 32) == (b >> 32);
}
constexpr std::uint64_t kOnePiece = std::uint64_t{1} << 16;

} // namespace

int HardwareThreads() {
#if defined(__EMSCRIPTEN__)
    // A WebAssembly module without shared memory runs on its one thread.
    return 1;
#else
    // The processors this process may run on, which a container or `taskset` can make fewer
    // than the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

WorkerPool::WorkerPool(int size)
    : size_(std::max(size, 1)), claims_(std::make_unique<ClaimWord[]>(size_)),
      starts_(std::make_unique<StartWord[]>(size_)) {}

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

std::uint64_t WorkerPool::Publish(std::uint32_t job, int phase, int members) {
    // Phases without pieces are finished as soon as they begin.
    while (phase < phases_) {
        const int count = std::clamp(count_(countContext_, phase), 0, kMaxPieces);
        if (count > 0) {
            // No piece of this phase can finish before its shares are out, so the count of
            // finished pieces restarts here.
            finished_.store(0, std::memory_order_relaxed);
            for (int m = 0; m < members; ++m) {
                const int begin = static_cast<int>(static_cast<std::int64_t>(count) * m / members);
                const int end =
                    static_cast<int>(static_cast<std::int64_t>(count) * (m + 1) / members);
                claims_[m].word.store(MakeClaim(job, phase, begin, end), std::memory_order_release);
            }
            return MakeTicket(job, phase, count, members);
        }
        ++phase;
    }
    return MakeTicket(job, kFinished, 0, members);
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
    const std::uint64_t first = Publish(job, 0, members);
    if (members > 1 && TicketPhase(first) != kFinished) {
        EnsureWorkers(members);
    }
    // Sequentially consistent, as every store a sleeper may wait for (see WakeSleepers).
    ticket_.store(first);
    job_.store(job);
    if (members > 1 && TicketPhase(first) != kFinished) {
        for (int member = 1; member < members; ++member) {
            starts_[member].generation.fetch_add(1);
        }
        WakeSleepers();
    }
    Work(job, 0);
}

void WorkerPool::Warm(int members, int spinMicroseconds) {
    members = std::clamp(members, 1, size_);
    if (members < 2 || spinMicroseconds <= 0) {
        warmUntil_.store(0);
        return;
    }
    EnsureWorkers(members);
    warmUntil_.store(SteadyNanoseconds() + std::int64_t{spinMicroseconds} * 1000);
    // A start without a new job: the workers find the last job finished and wait again,
    // polling until warmUntil_.
    for (int member = 1; member < members; ++member) {
        starts_[member].generation.fetch_add(1);
    }
    WakeSleepers();
}

void WorkerPool::WorkerLoop(int member) {
    std::uint32_t seen = 0;
    for (;;) {
        AwaitChange(starts_[member].generation, seen);
        seen = starts_[member].generation.load();
        if (stopping_) {
            return;
        }
        Work(job_.load(), member);
    }
}

bool WorkerPool::Claim(std::uint64_t ticket, int member, int& piece) {
    const int members = TicketMembers(ticket);
    // The member's own share first, so that a member tends to get the same pieces of every
    // phase and finds the data of the pass before in its own cache; then the others' shares.
    for (int k = 0; k < members; ++k) {
        std::atomic<std::uint64_t>& word = claims_[(member + k) % members].word;
        std::uint64_t c = word.load(std::memory_order_acquire);
        while (SamePhase(c, ticket) && ClaimNext(c) < ClaimEnd(c)) {
            if (word.compare_exchange_weak(c, c + kOnePiece, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
                piece = ClaimNext(c);
                return true;
            }
        }
    }
    return false;
}

void WorkerPool::Work(std::uint32_t job, int member) {
    for (;;) {
        const std::uint64_t t = ticket_.load(std::memory_order_acquire);
        if (TicketJob(t) != job || TicketPhase(t) == kFinished) {
            return;
        }
        int piece = 0;
        if (!Claim(t, member, piece)) {
            // Every piece of the phase is claimed: wait for its last one to finish.
            AwaitChange(ticket_, t);
            continue;
        }
        const int phase = TicketPhase(t);
        piece_(pieceContext_, phase, piece);
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 ==
            static_cast<std::uint32_t>(TicketCount(t))) {
            ticket_.store(Publish(job, phase + 1, TicketMembers(t)));
            WakeSleepers();
        }
    }
}

template <typename Word> void WorkerPool::AwaitChange(const std::atomic<Word>& word, Word seen) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (word.load(std::memory_order_acquire) != seen) {
            return;
        }
        SpinPause();
    }
    // Warmed: poll on, looking at the clock now and then.
    while (warmUntil_.load(std::memory_order_relaxed) != 0 &&
           warmUntil_.load(std::memory_order_relaxed) > SteadyNanoseconds()) {
        for (int spin = 0; spin < 64; ++spin) {
            if (word.load(std::memory_order_acquire) != seen) {
                return;
            }
            SpinPause();
        }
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
