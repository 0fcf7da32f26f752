#include "PieceWaves.h"

#include "base/SpinPause.h"

#include <chrono>

namespace {

// Rounds of waiting without progress after which a member looks at other members' pieces: a
// neighbour on time finishes its share of a sub-step well within them.
constexpr int kSpinsBeforeTakingOver = 256;
// Rounds between looks at the clock while waiting.
constexpr int kSpinsBetweenLooks = 16;
// The time a member waits before it blocks until a piece finishes a phase: a member that has
// lost its core gets one back sooner when the waiting ones give theirs up, but waking a
// blocked one takes long enough that blocking at every short wait would cost more.
constexpr auto kWaitBeforeBlocking = std::chrono::microseconds(50);

} // namespace

void PieceWaves::Build(const std::vector<std::vector<std::int32_t>>& linkDeps,
                       const std::vector<std::vector<std::int32_t>>& pointDeps) {
    pieces_ = static_cast<int>(linkDeps.size());
    progress_ = std::make_unique<Progress[]>(static_cast<std::size_t>(pieces_));
    const std::vector<std::vector<std::int32_t>>* kinds[2] = {&linkDeps, &pointDeps};
    for (int kind = 0; kind < 2; ++kind) {
        starts_[kind].assign(1, 0);
        deps_[kind].clear();
        for (const std::vector<std::int32_t>& deps : *kinds[kind]) {
            deps_[kind].insert(deps_[kind].end(), deps.begin(), deps.end());
            starts_[kind].push_back(static_cast<std::int32_t>(deps_[kind].size()));
        }
    }
}

void PieceWaves::Reset() {
    for (int k = 0; k < pieces_; ++k) {
        progress_[k].claimed.store(0, std::memory_order_relaxed);
        progress_[k].done.store(0, std::memory_order_relaxed);
    }
}

bool PieceWaves::Ready(int phase, int piece) const {
    // Sequentially consistent, for Block's look before it sleeps; on most processors these are
    // plain loads anyway.
    if (progress_[piece].done.load(std::memory_order_seq_cst) < phase) {
        return false; // its own phase before is still running elsewhere
    }
    if (phase == 0) {
        return true;
    }
    const int kind = IsLinkPhase(phase) ? 0 : 1;
    const std::int32_t* deps = deps_[kind].data();
    for (std::int32_t d = starts_[kind][piece]; d < starts_[kind][piece + 1]; ++d) {
        if (progress_[deps[d]].done.load(std::memory_order_seq_cst) < phase) {
            return false;
        }
    }
    return true;
}

bool PieceWaves::TryRun(int piece, int phases, PieceFunction run, void* context) {
    std::atomic<std::int32_t>& claimed = progress_[piece].claimed;
    std::int32_t phase = claimed.load(std::memory_order_relaxed);
    if (phase >= phases || !Ready(phase, piece) ||
        !claimed.compare_exchange_strong(phase, phase + 1, std::memory_order_relaxed)) {
        return false;
    }
    run(context, phase, piece);
    // Sequentially consistent, as the count of sleepers read after it and their recount: a
    // member that blocks either is counted here or sees this phase done when it looks again.
    progress_[piece].done.store(phase + 1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
        finishes_.fetch_add(1, std::memory_order_seq_cst);
        finishes_.notify_all();
    }
    return true;
}

bool PieceWaves::NothingToDo(int phases) const {
    bool unclaimed = false;
    for (int k = 0; k < pieces_; ++k) {
        const std::int32_t phase = progress_[k].claimed.load(std::memory_order_seq_cst);
        if (phase < phases) {
            if (Ready(phase, k)) {
                return false;
            }
            unclaimed = true;
        }
    }
    return unclaimed;
}

void PieceWaves::Block(int phases) {
    const std::uint32_t seen = finishes_.load(std::memory_order_seq_cst);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // Whatever would end the wait, a phase done since `seen` was read, shows here or wakes it.
    if (NothingToDo(phases)) {
        finishes_.wait(seen, std::memory_order_seq_cst);
    }
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
}

void PieceWaves::RunMember(int member, int members, int phases, PieceFunction run, void* context) {
    const int begin = static_cast<int>(static_cast<std::int64_t>(pieces_) * member / members);
    const int end = static_cast<int>(static_cast<std::int64_t>(pieces_) * (member + 1) / members);
    const auto unclaimed = [&](int k) {
        return progress_[k].claimed.load(std::memory_order_relaxed) < phases;
    };
    int idle = 0;
    std::chrono::steady_clock::time_point idleSince;
    // Once a member has taken over a piece, its owner is likely away for a while (descheduled),
    // so it looks at others' pieces at every wait until it finds none ready to take.
    int takeOverAfter = kSpinsBeforeTakingOver;
    for (;;) {
        // One sweep over the own share: each piece's next phase, if it is ready.
        bool progressed = false;
        bool ownLeft = false;
        for (int k = begin; k < end; ++k) {
            progressed |= TryRun(k, phases, run, context);
            ownLeft |= unclaimed(k);
        }
        if (progressed) {
            idle = 0;
            continue;
        }
        ++idle;
        if (!ownLeft || idle >= takeOverAfter) {
            // The pieces after the own share first, then on around: the next member's pieces
            // share the most records with this one's, and members that look at once start at
            // different places.
            bool othersLeft = false;
            for (int j = end - begin; j < pieces_; ++j) {
                const int k = (begin + j) % pieces_;
                if (TryRun(k, phases, run, context)) {
                    progressed = true;
                    break;
                }
                othersLeft |= unclaimed(k);
            }
            if (progressed) {
                idle = 0;
                takeOverAfter = 0;
                continue;
            }
            if (!ownLeft && !othersLeft) {
                return;
            }
            takeOverAfter = kSpinsBeforeTakingOver;
        }
        if (idle % kSpinsBetweenLooks == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (idle == kSpinsBetweenLooks) {
                idleSince = now;
            } else if (now - idleSince > kWaitBeforeBlocking) {
                Block(phases);
                idle = 0;
                continue;
            }
        }
        SpinPause();
    }
}
