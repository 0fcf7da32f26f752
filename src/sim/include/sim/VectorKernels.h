#pragma once

// The fast tick's passes over structure-of-arrays copies of the records, each in two forms
// that give the same bits: the plain loops below, written with the record kernels of Kernels.h
// and Arena.h, and vector forms (VectorKernels.cpp) chosen at run time by what the processor
// offers. The tick picks one form per call through the functions at the end.
//
// A link keeps only its first end's quotients. The starts are the other end's predicted
// position, which the point pass reads from the positions the link pass read, and the second
// end's quotients follow from the first's as OtherQuotient has them: where the two coordinates
// differ they are the negatives (rounding to nearest is symmetric), and where they are equal
// the same zeros. The sign of such a zero shows in a sum that has become -0, which a tiny
// negative proposal rounded to a single can make. A link whose blend length is 0, or whose
// quotients are not numbers, keeps not-a-number quotients as a mark, and the point pass
// proposes it again in full.

#include "Arena.h"
#include "Kernels.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

// A point of the arrays: a scene holds at most kMaxPoints points, so 16 bits name every one,
// which halves the links' ends and the adjacency's other ends. kNoPoint lies beyond them all.
using PointIndex = std::uint16_t;
static_assert(kMaxPoints <= 0xFFFF, "every point and kNoPoint fit a PointIndex");
inline constexpr PointIndex kNoPoint = 0xFFFF;

// The simulation fields of the points, one array per field, but for the predicted positions:
// a point's x and y lie side by side (pos[2 i], pos[2 i + 1]), since every pass that reads
// another point's position reads both. The point pass reads the positions from pos and writes
// the next ones to next, so that the positions every other point reads stay those of the link
// pass; the integration that opens a tick works in place and leaves next alone.
struct PointArrays {
    float* pos;
    float* velX;
    float* velY;
    float* goalX;
    float* goalY;
    std::int32_t* goalCount;
    float* next;
};

// The links: their ends (each a point of the arrays; a link naming a missing point is left
// out of the arrays' adjacency by the caller, and its ends here are 0), target lengths and
// stiffnesses. blendReciprocal, when not 0, is BlendReciprocal of the links a pass is given.
struct LinkArrays {
    const PointIndex* end1;
    const PointIndex* end2;
    const float* target;
    const float* stiffness;
    int count;
    double blendReciprocal = 0;
};

// When links [begin, end) all have the same stiffness S and S + 1, rounded to single as the
// blend length takes it, is a power of two (S = 0, 1, 3, 7, ...; 1 is the default), 1 / (S + 1),
// which is then exact: dividing by S + 1 and multiplying by it round the same quotient, and so
// give the same bits. Otherwise, and for no links, 0.
double BlendReciprocal(const float* stiffness, int begin, int end);

// Each link's first end's quotients, x at 2 l and y at 2 l + 1, as AddToGoalSum takes them.
struct ProposalArrays {
    double* quotients;
};

// The mark of a link the point pass proposes again in full.
inline constexpr double kProposeAgain = std::numeric_limits<double>::quiet_NaN();

// An entry of the adjacency: a link, with kSecondEnd set when the point is its second end.
inline constexpr std::uint32_t kSecondEnd = 0x80000000u;

// The point pass's adjacency. Point i has counts[i] entries, in the order the plain loop adds
// them (ascending link, first end before second); others[e] is the other end of entry e's link.
// The points are grouped kLaneGroup at a time (0 to 3, 4 to 7, ...), and a group's entries lie
// step by step, one for each of its points, so that the vector form finds a step of four
// points side by side. A group has as many steps as its longest list; the places of the
// shorter lists beyond their ends repeat the longest list's entry of that step, which is read
// but not used, so that a pass over a group reads only links and points its own lists name
// (the passes of other pieces it waits for in a tick).
inline constexpr int kLaneGroup = 4;

struct Adjacency {
    const std::uint32_t* counts; // per point
    const std::uint32_t* starts; // per group, and one past the last: where its entries begin
    const std::uint32_t* entries;
    const PointIndex* others;
};

// The place of point i's entry `step`.
inline std::uint32_t EntryIndex(const Adjacency& adjacency, int i, std::uint32_t step) {
    return adjacency.starts[i / kLaneGroup] + kLaneGroup * step +
           static_cast<std::uint32_t>(i % kLaneGroup);
}

// The arrays behind an Adjacency.
struct AdjacencyLists {
    std::vector<std::uint32_t> counts, starts, entries;
    std::vector<PointIndex> others;
    Adjacency View() const { return {counts.data(), starts.data(), entries.data(), others.data()}; }
};

// The adjacency of the links end1[l] to end2[l], l < linkCount, among `points` points, listed
// in the order of l; a link with an end outside 0 .. points - 1 (kNoPoint, say) is left out.
// Its entries name
// link l as place[l], where the link pass keeps that link's quotients.
void BuildAdjacency(const PointIndex* end1, const PointIndex* end2, const std::int32_t* place,
                    int linkCount, int points, AdjacencyLists& out);

// What the point pass needs besides the arrays.
struct PointPassInput {
    float gravity;
    float friction;
    bool integrateNext; // another sub-step follows: integrate for it
    int held;           // the point pulled toward the pointer before it integrates, or -1
    float dragX, dragY;
    TrackShape track = TrackShape::Arena;
};

namespace scalar_kernels {

// Point i of the arrays as a record, for the record kernels, and back.
inline ScenePoint PointAt(const PointArrays& p, int i) {
    ScenePoint r;
    r.PosX = p.pos[2 * i];
    r.PosY = p.pos[2 * i + 1];
    r.VelX = p.velX[i];
    r.VelY = p.velY[i];
    r.GoalX = p.goalX[i];
    r.GoalY = p.goalY[i];
    return r;
}
inline void StorePoint(const PointArrays& p, int i, const ScenePoint& r) {
    p.pos[2 * i] = r.PosX;
    p.pos[2 * i + 1] = r.PosY;
    p.velX[i] = r.VelX;
    p.velY[i] = r.VelY;
    p.goalX[i] = r.GoalX;
    p.goalY[i] = r.GoalY;
}

inline void IntegrateOne(const PointArrays& p, int i, int held, float dragX, float dragY) {
    ScenePoint r = PointAt(p, i);
    if (i == held) {
        PullTowardPointer(r, dragX, dragY);
    }
    IntegratePoint(r);
    StorePoint(p, i, r);
}

// The integration that opens a sub-step for points [begin, end), the held one pulled first.
inline void IntegratePoints(const PointArrays& p, int held, float dragX, float dragY, int begin,
                            int end) {
    for (int i = begin; i < end; ++i) {
        IntegrateOne(p, i, held, dragX, dragY);
    }
}

// The link pass over links [begin, end): the first end's quotients of ProposeLink between the
// predicted positions, or the mark.
inline void ProposeLinks(const LinkArrays& links, const float* pos, const ProposalArrays& out,
                         int begin, int end) {
    for (int l = begin; l < end; ++l) {
        const int a = links.end1[l];
        const int b = links.end2[l];
        double qx = kProposeAgain, qy = kProposeAgain;
        FirstEndQuotients(pos[2 * a], pos[2 * a + 1], pos[2 * b], pos[2 * b + 1], links.target[l],
                          links.stiffness[l], qx, qy);
        out.quotients[2 * l] = qx;
        out.quotients[2 * l + 1] = qy;
    }
}

// What entry `e` of point i adds to its goal sums, from the link pass's quotients.
inline void EntryProposal(const PointArrays& p, const LinkArrays& links,
                          const ProposalArrays& proposals, const Adjacency& adjacency, int i,
                          std::uint32_t e, float& startX, float& startY, double& quotientX,
                          double& quotientY) {
    const std::uint32_t entry = adjacency.entries[e];
    const std::uint32_t l = entry & ~kSecondEnd;
    const bool second = (entry & kSecondEnd) != 0;
    quotientX = proposals.quotients[2 * l];
    quotientY = proposals.quotients[2 * l + 1];
    if (quotientX != quotientX || quotientY != quotientY) {
        const int a = links.end1[l];
        const int b = links.end2[l];
        const LinkProposal full =
            ProposeLink(p.pos[2 * a], p.pos[2 * a + 1], p.pos[2 * b], p.pos[2 * b + 1],
                        links.target[l], links.stiffness[l]);
        startX = second ? full.startBx : full.startAx;
        startY = second ? full.startBy : full.startAy;
        quotientX = second ? full.quotientBx : full.quotientAx;
        quotientY = second ? full.quotientBy : full.quotientAy;
        return;
    }
    const PointIndex other = adjacency.others[e];
    startX = p.pos[2 * other];
    startY = p.pos[2 * other + 1];
    if (second) {
        const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        quotientX = bits(p.pos[2 * i]) == bits(startX) ? quotientX : -quotientX;
        quotientY = bits(p.pos[2 * i + 1]) == bits(startY) ? quotientY : -quotientY;
    }
}

// The point pass over points [begin, end): each point's goal sums gathered in its listed
// order, then AverageGoal, ApplyArena, and when another sub-step follows, its integration.
inline void FinishPoints(const PointArrays& p, const LinkArrays& links,
                         const ProposalArrays& proposals, const Adjacency& adjacency,
                         const PointPassInput& input, int begin, int end) {
    for (int i = begin; i < end; ++i) {
        float goalX = 0;
        float goalY = 0;
        const std::uint32_t count = adjacency.counts[i];
        for (std::uint32_t step = 0; step < count; ++step) {
            float startX, startY;
            double quotientX, quotientY;
            EntryProposal(p, links, proposals, adjacency, i, EntryIndex(adjacency, i, step), startX,
                          startY, quotientX, quotientY);
            goalX = AddToGoalSum(goalX, startX, quotientX);
            goalY = AddToGoalSum(goalY, startY, quotientY);
        }
        ScenePoint r = PointAt(p, i);
        r.GoalX = goalX;
        r.GoalY = goalY;
        r.GoalCount = static_cast<std::int32_t>(count);
        AverageGoal(r, input.gravity);
        ApplyTrack(r, input.friction, input.track);
        if (input.integrateNext) {
            if (i == input.held) {
                PullTowardPointer(r, input.dragX, input.dragY);
            }
            IntegratePoint(r);
        }
        p.next[2 * i] = r.PosX;
        p.next[2 * i + 1] = r.PosY;
        p.velX[i] = r.VelX;
        p.velY[i] = r.VelY;
        p.goalX[i] = r.GoalX;
        p.goalY[i] = r.GoalY;
        p.goalCount[i] = r.GoalCount;
    }
}

} // namespace scalar_kernels

// The forms the passes can take: the plain loops, or the widest vector form the processor
// offers.
enum class KernelForm { Scalar, Vector };

// The vector form when the processor has one (4 doubles wide or wider), else the plain one.
KernelForm BestKernelForm();

// The name of the instruction set the vector form runs on here, for benchmarks and reports.
const char* VectorTargetName();

void IntegratePoints(KernelForm form, const PointArrays& p, int held, float dragX, float dragY,
                     int begin, int end);
void ProposeLinks(KernelForm form, const LinkArrays& links, const float* pos,
                  const ProposalArrays& out, int begin, int end);
void FinishPoints(KernelForm form, const PointArrays& p, const LinkArrays& links,
                  const ProposalArrays& proposals, const Adjacency& adjacency,
                  const PointPassInput& input, int begin, int end);
