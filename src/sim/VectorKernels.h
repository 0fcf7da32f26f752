#pragma once

// The fast tick's passes over structure-of-arrays copies of the records, each in two forms
// that give the same bits: the plain loops below, written with the record kernels of Kernels.h
// and Arena.h, and vector forms (VectorKernels.cpp) chosen at run time by what the processor
// offers. The tick picks one form per call through the functions at the end.
//
// A link's two ends are its proposal slots `link` (the first end) and `linkCount + link` (the
// second), so the slots of a range of links are two contiguous ranges.

#include "Arena.h"
#include "Kernels.h"

#include <cstdint>

// The simulation fields of the points, one array per field.
struct PointArrays {
    float* posX;
    float* posY;
    float* velX;
    float* velY;
    float* goalX;
    float* goalY;
    std::int32_t* goalCount;
};

// The links: their ends (each a point of the arrays; a link naming a missing point is left
// out of the arrays' adjacency by the caller, and its ends here are 0), target lengths and
// stiffnesses.
struct LinkArrays {
    const std::int32_t* end1;
    const std::int32_t* end2;
    const float* target;
    const float* stiffness;
    int count;
};

// What each end of each link adds to its point's goal sums: the start (a single) and the
// quotient (a double), as AddToGoalSum takes them.
struct ProposalArrays {
    double* quotientX;
    double* quotientY;
    float* startX;
    float* startY;
};

// The point pass's adjacency: point i's slots are entries[offsets[i] .. offsets[i + 1]), in
// the order the plain loop adds them (ascending link, first end before second).
struct Adjacency {
    const std::uint32_t* offsets;
    const std::uint32_t* entries;
};

// What the point pass needs besides the arrays.
struct PointPassInput {
    float gravity;
    float friction;
    bool integrateNext; // another sub-step follows: integrate for it
    int held;           // the point pulled toward the pointer before it integrates, or -1
    float dragX, dragY;
};

namespace scalar_kernels {

// Point i of the arrays as a record, for the record kernels, and back.
inline ScenePoint PointAt(const PointArrays& p, int i) {
    ScenePoint r;
    r.PosX = p.posX[i];
    r.PosY = p.posY[i];
    r.VelX = p.velX[i];
    r.VelY = p.velY[i];
    r.GoalX = p.goalX[i];
    r.GoalY = p.goalY[i];
    return r;
}
inline void StorePoint(const PointArrays& p, int i, const ScenePoint& r) {
    p.posX[i] = r.PosX;
    p.posY[i] = r.PosY;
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

// The link pass over links [begin, end): ProposeLink between the predicted positions.
inline void ProposeLinks(const LinkArrays& links, const float* posX, const float* posY,
                         const ProposalArrays& out, int begin, int end) {
    for (int l = begin; l < end; ++l) {
        const int a = links.end1[l];
        const int b = links.end2[l];
        const LinkProposal p =
            ProposeLink(posX[a], posY[a], posX[b], posY[b], links.target[l], links.stiffness[l]);
        const int second = links.count + l;
        out.quotientX[l] = p.quotientAx;
        out.quotientY[l] = p.quotientAy;
        out.startX[l] = p.startAx;
        out.startY[l] = p.startAy;
        out.quotientX[second] = p.quotientBx;
        out.quotientY[second] = p.quotientBy;
        out.startX[second] = p.startBx;
        out.startY[second] = p.startBy;
    }
}

// The point pass over points [begin, end): each point's goal sums gathered in its listed
// order, then AverageGoal, ApplyArena, and when another sub-step follows, its integration.
inline void FinishPoints(const PointArrays& p, const ProposalArrays& proposals,
                         const Adjacency& adjacency, const PointPassInput& input, int begin,
                         int end) {
    for (int i = begin; i < end; ++i) {
        float goalX = 0;
        float goalY = 0;
        const std::uint32_t last = adjacency.offsets[i + 1];
        for (std::uint32_t e = adjacency.offsets[i]; e < last; ++e) {
            const std::uint32_t slot = adjacency.entries[e];
            goalX = AddToGoalSum(goalX, proposals.startX[slot], proposals.quotientX[slot]);
            goalY = AddToGoalSum(goalY, proposals.startY[slot], proposals.quotientY[slot]);
        }
        ScenePoint r = PointAt(p, i);
        r.GoalX = goalX;
        r.GoalY = goalY;
        r.GoalCount = static_cast<std::int32_t>(last - adjacency.offsets[i]);
        AverageGoal(r, input.gravity);
        ApplyArena(r, input.friction);
        if (input.integrateNext) {
            if (i == input.held) {
                PullTowardPointer(r, input.dragX, input.dragY);
            }
            IntegratePoint(r);
        }
        StorePoint(p, i, r);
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
void ProposeLinks(KernelForm form, const LinkArrays& links, const float* posX, const float* posY,
                  const ProposalArrays& out, int begin, int end);
void FinishPoints(KernelForm form, const PointArrays& p, const ProposalArrays& proposals,
                  const Adjacency& adjacency, const PointPassInput& input, int begin, int end);
