#pragma once

// A team of persistent threads for the tick. A job is a sequence of phases, each made of
// independent pieces; a phase starts once every piece of the one before it is finished. The
// pieces are not dealt out in advance: every member of the team, the calling thread included,
// claims the next unclaimed piece of the current phase until none is left. A member the system
// has descheduled therefore holds up at most the piece it is working on, and the others take
// over the rest, so a busy machine slows a job down instead of stalling it at every phase.
//
// Which member runs a piece never changes what the piece computes, so the results do not
// depend on the team's size or on the timing.
//
// Waiting spins briefly, then blocks: between jobs the workers sleep.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The threads this process may run on at once, at least 1.
int HardwareThreads();

class WorkerPool {
  public:
    // Phases in one job, and pieces in one phase, at most.
    static constexpr int kMaxPhases = 254;
    static constexpr int kMaxPieces = 65535;

    // A team of `size` members (at least 1): the caller and size - 1 workers, which start when
    // the first job needs them.
    explicit WorkerPool(int size);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int size() const { return size_; }

    // Starts the first `members` - 1 workers if they are not running and has them poll for the
    // next job for up to `spinMicroseconds` before they block, so that a job known to come soon
    // finds them awake: waking a sleeping thread can take longer than a short job. With fewer
    // than two members or no time, waiting workers block again as usual.
    void Warm(int members, int spinMicroseconds);

    // Runs phases 0 .. phases - 1 in order (at most kMaxPhases), phase p being the pieces
    // piece(p, 0) .. piece(p, count(p) - 1) (at most kMaxPieces), each run once on whichever
    // member claims it. `members` (clamped to 1 .. size()) members take part, the caller one of
    // them. Returns when the last phase is finished. One job at a time.
    template <typename Count, typename Piece>
    void Run(int members, int phases, Count& count, Piece& piece) {
        Start(
            members, phases, [](void* c, int phase) { return (*static_cast<Count*>(c))(phase); },
            &count, [](void* c, int phase, int k) { (*static_cast<Piece*>(c))(phase, k); }, &piece);
    }

  private:
    using CountFunction = int (*)(void*, int);
    using PieceFunction = void (*)(void*, int, int);

    void Start(int members, int phases, CountFunction count, void* countContext,
               PieceFunction piece, void* pieceContext);
    void WorkerLoop(int member);
    void EnsureWorkers(int count);
    // Claims and runs pieces of job `job` until it is finished or another job has begun.
    void Work(std::uint32_t job, int member);
    // Claims a piece of the ticket's phase, the member's own share first; false when every
    // piece of it is claimed.
    bool Claim(std::uint64_t ticket, int member, int& piece);
    // Hands out the first phase from `phase` on that has pieces, split into one share per
    // member, and returns its ticket, or the end of the job's.
    std::uint64_t Publish(std::uint32_t job, int phase, int members);
    // Spins, then blocks until `word` no longer holds `seen`.
    template <typename Word> void AwaitChange(const std::atomic<Word>& word, Word seen);
    void WakeSleepers();

    int size_;
    std::vector<std::thread> workers_;

    // The current job, written before its first ticket is published and read only by members
    // that have claimed a piece of it (or, in Advance, finished one), so never while another
    // job is being written.
    int phases_ = 0;
    CountFunction count_ = nullptr;
    void* countContext_ = nullptr;
    PieceFunction piece_ = nullptr;
    void* pieceContext_ = nullptr;

    // The ticket names the job, its phase (or its end), the phase's number of pieces and the
    // job's number of members; waiting members watch it. The pieces of a phase are split into
    // one share per member, each claimed from its own word by compare-and-swap, so a member
    // that looks late never takes a piece of a newer job or phase.
    std::atomic<std::uint64_t> ticket_{0};
    struct alignas(64) ClaimWord {
        std::atomic<std::uint64_t> word{0};
    };
    std::unique_ptr<ClaimWord[]> claims_;
    // Pieces of the current phase that have finished.
    std::atomic<std::uint32_t> finished_{0};
    // The job a worker is woken for; workers that have gone back to sleep ignore older jobs.
    std::atomic<std::uint32_t> job_{0};
    std::atomic<bool> stopping_{false};
    // Until this steady-clock time (in nanoseconds) waiting workers poll instead of blocking.
    std::atomic<std::int64_t> warmUntil_{0};

    // One start word per worker, each on its own cache line: a job moves on the words of the
    // members it asks for, so the other workers sleep on.
    struct alignas(64) StartWord {
        std::atomic<std::uint32_t> generation{0};
    };
    std::unique_ptr<StartWord[]> starts_;

    // Blocking: a waiter counts itself in sleepers_ under the mutex before it checks again, so
    // a waker that sees no sleeper may skip the notification.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<int> sleepers_{0};
};
