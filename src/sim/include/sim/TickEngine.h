#pragma once

// The fast tick: the same sub-steps as RunTickReference, bit for bit, arranged so that links
// and points can be split among threads and vector lanes.
//
// What fixes the bits of a run is the order in which each point's goal sums receive their
// proposals: ascending link order, and within a link its first end before its second. The
// engine computes every link's proposals for its two ends into storage of its own (the link
// pass), then every point adds up its own in that same order, which an adjacency lists for it
// (the point pass). Everything else is done per record, so both passes split into pieces of
// links and of points, and every split, thread count and kernel form gives the same bits.
//
// The point pass goes on from the sums through the mean, gravity and the arena, and when
// another sub-step follows, through that sub-step's pull of the held point and its integration:
// each of these touches one point only, in the order the phases run. Only muscles' target
// lengths follow the clock; the others are the rest length, set once a tick.
//
// The passes work on copies of the records' simulation fields, one array per field, filled at
// the start of a tick and written back at its end, so between ticks the records are all there
// is and whatever reads or changes them (the frame, the runner's output, Save, the editor's
// connect) sees them as the plain tick leaves them.
//
// The adjacency and the muscle list are built from the links and kept while the scene keeps its
// number of points and every link its ends and its muscle flag, which each tick checks.
//
// The vector forms of the passes (VectorKernels.h) take only exact shortcuts: where a piece's
// links share a stiffness S with S + 1 a power of two the blend length is multiplied by
// 1 / (S + 1), and the floor, ceiling and walls are resolved lane by lane; lanes beyond the
// arena's circle, the held point and values that are not numbers take the plain loop.
//
// The arrays hold the points in an order along a space-filling curve (SpatialOrder.h) and the
// links by the lower of their ends in that order, so that a piece's links and points lie near
// each other in the plane and in memory, and a piece shares its records with a few neighbours
// only. The adjacency still lists each point's proposals in the records' link order, so every
// sum is added up as before; the order maps back when the records are read and written.
//
// Once a scene has a few thousand links (kLinksPerThread a thread) the passes are cut into
// pieces, two for each member of a team of threads (base/WorkerPool.h), which runs them as
// waves (PieceWaves.h): a piece's pass waits only for its neighbours' passes before it. Each
// tick runs on the team or on the calling thread alone, whichever recent ticks found faster
// (PaceChooser.h), so a busy machine never makes a tick slower than one thread would.

#include "LinkDigest.h"
#include "PaceChooser.h"
#include "Tick.h"
#include "VectorKernels.h"
#include "base/WorkerPool.h"

#include <cstdint>
#include <memory>
#include <vector>

class PieceWaves;

class TickEngine {
  public:
    // The links a thread gets at the least: below this a wait for the neighbours' passes costs
    // more than the share of the work it would take away.
    static constexpr int kLinksPerThread = 1024;

    // Fixed: a scene large enough for the team always runs on it (the tests). Adaptive: each
    // tick runs on the team or on the calling thread alone, whichever recent ticks found faster
    // (the window and the runner).
    enum class Pace { Fixed, Adaptive };

    // Up to `threads` threads (at least 1; 1 runs on the calling thread alone), each given at
    // least `linksPerThread` links (at least 1), so a small scene takes fewer threads. The tests
    // pass a small figure to split small scenes as finely as large ones. `form` chooses the
    // kernels (the vector ones where the processor has them, unless told otherwise).
    explicit TickEngine(int threads = 1, int linksPerThread = kLinksPerThread,
                        Pace pace = Pace::Adaptive, KernelForm form = BestKernelForm());
    ~TickEngine();
    TickEngine(const TickEngine&) = delete;
    TickEngine& operator=(const TickEngine&) = delete;

    // One timer tick of `sim`, exactly as RunTickReference(sim, input) would leave it.
    void Run(SimulationState& sim, const TickInput& input);

    // Makes the next Run rebuild the adjacency and the muscle list whatever its check finds.
    void Invalidate() { valid_ = false; }

    int Threads() const { return threads_; }

    // The threads a tick of a scene with `links` links may use.
    int ThreadsFor(int links) const;

  private:
    struct Piece {
        int linkBegin, linkEnd;
        int muscleBegin, muscleEnd;
        int pointBegin, pointEnd;
    };
    struct Tick;

    bool Matches(const SimulationState& sim) const;
    void Rebuild(const SimulationState& sim);
    void RunPiece(const Tick& tick, int phase, int piece);

    int threads_;
    int linksPerThread_;
    Pace pace_;
    KernelForm form_;
    PaceChooser chooser_;
    std::unique_ptr<WorkerPool> pool_; // made when a scene first needs more than one thread
    bool valid_ = false;

    // What the adjacency was built from: the number of points and of links, and a digest of
    // every link's ends and flag (LinkDigest.h), which a change of the links shows in.
    int pointCount_ = 0;
    int linkCount_ = 0;
    LinkDigest linkDigest_;

    // The arrays' order: the record of each place (points, links) and the place of each record.
    std::vector<std::int32_t> pointOrder_, pointPlace_, linkOrder_;

    std::vector<std::int32_t> muscles_; // the places of the muscle links, ascending
    AdjacencyLists adjacency_;
    std::vector<Piece> pieces_;         // each pass's share of links and points
    std::unique_ptr<PieceWaves> waves_; // which pieces each piece's passes wait for
    // Each piece's BlendReciprocal for this tick, from the stiffnesses its first sub-step sets.
    std::vector<double> blendReciprocals_;

    // The arrays the kernels work on. The positions, x and y side by side, come twice: each
    // point pass reads one array and writes the other.
    std::vector<float> pos_[2];
    std::vector<float> velX_, velY_, goalX_, goalY_;
    std::vector<std::int32_t> goalCount_;
    std::vector<PointIndex> end1_, end2_;
    std::vector<float> target_, stiffness_;
    std::vector<double> quotients_;
    std::vector<float> times_; // the clock at each sub-step of the tick
};
