#pragma once

// The phases of a tick's pieces run as waves instead of one phase after the other. Phase 0
// depends on nothing; every later phase of a piece waits only for the same piece's phase
// before and for that phase of the pieces it shares records with: a link pass for the pieces
// that hold its links' ends, a point pass for the pieces whose links end at its points. Every
// record a phase reads was written, and every record it writes was last read, by one of those
// (the relation is symmetric, so no piece gets more than one phase ahead of a neighbour), which
// gives each phase the very inputs it would get with a wait for all pieces between phases.
//
// Each member of a team runs its own share of the pieces, phase by phase, waiting on its
// neighbours' progress words only, so a sub-step costs no hand-off between all threads. A
// member that has waited a while takes over a ready piece nobody has claimed, so a member the
// system deschedules holds up at most the piece it is running.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class PieceWaves {
  public:
    // The pieces a link pass of piece k depends on (`linkDeps[k]`) and a point pass
    // (`pointDeps[k]`), k itself not needed.
    void Build(const std::vector<std::vector<std::int32_t>>& linkDeps,
               const std::vector<std::vector<std::int32_t>>& pointDeps);

    int Pieces() const { return pieces_; }

    // Every piece back at phase 0; before a job's members start.
    void Reset();

    using PieceFunction = void (*)(void* context, int phase, int piece);

    // Member `member` of `members`: runs phases 0 .. phases - 1 of its share of the pieces, and
    // others' ready ones when it has waited a while. Returns once every phase of every piece is
    // claimed, and its own claimed ones are done.
    void RunMember(int member, int members, int phases, PieceFunction run, void* context);

    // The phase kinds: 1, 3, ... are link passes and 2, 4, ... point passes.
    static bool IsLinkPhase(int phase) { return phase % 2 == 1; }

  private:
    struct alignas(64) Progress {
        std::atomic<std::int32_t> claimed{0}; // the next phase to claim
        std::atomic<std::int32_t> done{0};    // phases finished
    };

    bool Ready(int phase, int piece) const;
    bool TryRun(int piece, int phases, PieceFunction run, void* context);
    // True while some piece is left to claim and none of them is ready.
    bool NothingToDo(int phases) const;
    // Sleeps until a piece finishes a phase, unless there is something to do already.
    void Block(int phases);

    int pieces_ = 0;
    std::unique_ptr<Progress[]> progress_;
    // Members that wait blocked, and the count of finished phases they wait on, which grows
    // only while any of them waits.
    std::atomic<int> sleepers_{0};
    std::atomic<std::uint32_t> finishes_{0};
    // Per kind (0: link pass, 1: point pass), where each piece's dependencies start in deps_.
    std::vector<std::int32_t> starts_[2];
    std::vector<std::int32_t> deps_[2];
};
