#pragma once

// The arithmetic one sub-step does on one record, apart from the arena (Arena.h). Every formula
// is evaluated in double from single inputs and rounded to single where it is stored; the few
// intermediate results that are singles too are rounded with their own casts. Keeping these
// roundings exactly where they are makes a run repeat bit for bit, which the tests check.

#include "Geometry.h"
#include "Trigonometry.h"
#include "scene/Scene.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The length a link pulls toward at clock time `simTime`. A muscle's length factor swings
// between 1 - MuscleBias and 2 - MuscleBias once per 2 pi of clock, MusclePhase shifting it in
// time; any IsMuscle other than true is a plain link held at its rest length.
inline float MuscleTargetLength(const SceneLink& link, float simTime) {
    if (link.IsMuscle != kTrue) {
        return link.RestLength;
    }
    const double angle = static_cast<double>(link.MusclePhase) + simTime;
    return static_cast<float>((0.5 * Sine(angle) - link.MuscleBias + 1.5) * link.RestLength);
}

// Pulls a grabbed point 1/201 of the way toward the pointer. Both the predicted and the resolved
// position come from the predicted one, so after this GoalX - PosX = (target - PosX) / 201 is
// what the integration adds to the velocity: the point accelerates toward the pointer in
// proportion to its distance, while its old velocity loses a factor of 1.3 every sub-step.
inline void PullTowardPointer(ScenePoint& p, float targetX, float targetY) {
    p.PosX = static_cast<float>((200.0 * p.PosX + targetX) / 201.0);
    p.PosY = static_cast<float>((200.0 * p.PosY + targetY) / 201.0);
    p.GoalX = static_cast<float>((200.0 * p.PosX + targetX) / 201.0);
    p.GoalY = static_cast<float>((200.0 * p.PosY + targetY) / 201.0);
    p.VelX = static_cast<float>(p.VelX / 1.3);
    p.VelY = static_cast<float>(p.VelY / 1.3);
}

// No point moves more than 2 units per axis in one sub-step.
inline float ClampVelocity(float v) {
    if (v > 2) {
        return 2;
    }
    if (v < -2) {
        return -2;
    }
    return v;
}

// Position-based Verlet: the velocity becomes the last change of the resolved position (plus
// whatever the pull or the arena did to it), and the prediction is the resolved position moved
// by it. VelX + GoalX is a single before PosX is subtracted.
inline void IntegratePoint(ScenePoint& p) {
    const float reachX = static_cast<float>(static_cast<double>(p.VelX) + p.GoalX);
    const float reachY = static_cast<float>(static_cast<double>(p.VelY) + p.GoalY);
    p.VelX = ClampVelocity(static_cast<float>(static_cast<double>(reachX) - p.PosX));
    p.VelY = ClampVelocity(static_cast<float>(static_cast<double>(reachY) - p.PosY));
    p.PosX = static_cast<float>(static_cast<double>(p.GoalX) + p.VelX);
    p.PosY = static_cast<float>(static_cast<double>(p.GoalY) + p.VelY);
}

// What a link adds to the goal sums of its ends: first a single (the other end's predicted
// coordinate), then a double quotient. The sums with the goals are rounded to singles in
// between, so the two parts stay apart until they are added.
struct LinkProposal {
    float startAx, startAy, startBx, startBy;
    double quotientAx, quotientAy, quotientBx, quotientBy;
};

// One coordinate of the product (a - b) * L, both steps rounded to single.
inline float Stretched(float a, float b, float length) {
    return static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(a) - b)) *
                              length);
}

// B's quotient (b - a) * L / H from A's, (a - b) * L / H, without a second division, which
// would cost as much as the rest of the link. Rounding to nearest is symmetric in sign, so when
// a and b differ, b - a and its product with L are exactly the negatives of A's, and so is the
// quotient unless it is not a number. Equal coordinates give +0 both ways, hence equal
// quotients. Whatever is left (a quotient that is not a number) takes the division.
inline double OtherQuotient(float a, float b, float length, double blend, double quotientA) {
    if (std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b)) {
        return quotientA;
    }
    if (quotientA == quotientA) {
        return -quotientA;
    }
    return Stretched(b, a, length) / blend;
}

// The blend length of a link between predicted positions A and B, and unless it is 0, A's
// quotients (a - b) * L / H. The blend length H = (d + L * S) / (S + 1) is the mean of d and L
// weighted 1 to S: stiffness 0 asks for the target length at once (and overshoots, both ends
// moving), a large stiffness leaves each end near its own prediction. The differences and
// their products with L are singles; the quotients by the blend length stay double.
inline double FirstEndQuotients(float ax, float ay, float bx, float by, float targetLength,
                                float stiffness, double& quotientX, double& quotientY) {
    const double d = Distance(ax, ay, bx, by);
    const float lengthTimesStiffness =
        static_cast<float>(static_cast<double>(targetLength) * stiffness);
    const float stiffnessPlusOne = static_cast<float>(static_cast<double>(stiffness) + 1.0);
    const double blend = Divide(d + lengthTimesStiffness, stiffnessPlusOne);
    if (blend != 0) {
        quotientX = Stretched(ax, bx, targetLength) / blend;
        quotientY = Stretched(ay, by, targetLength) / blend;
    }
    return blend;
}

// The proposals of a link between predicted positions A and B. Each end is proposed on the line
// through both at distance d * L / H from the other one (FirstEndQuotients). A link whose H is
// 0 (both ends at one place and L * S = 0, or a negative L with L * S = -d) proposes each end's
// own prediction instead of dividing by zero.
inline LinkProposal ProposeLink(float ax, float ay, float bx, float by, float targetLength,
                                float stiffness) {
    LinkProposal p;
    double quotientX = 0, quotientY = 0;
    const double blend =
        FirstEndQuotients(ax, ay, bx, by, targetLength, stiffness, quotientX, quotientY);
    if (blend == 0) {
        // Adding -0 leaves every single as it is, the sign of a zero included.
        p = {ax, ay, bx, by, -0.0, -0.0, -0.0, -0.0};
    } else {
        // A is proposed at B + (A - B) * L / H and B at A + (B - A) * L / H.
        p.quotientAx = quotientX;
        p.quotientAy = quotientY;
        p.quotientBx = OtherQuotient(ax, bx, targetLength, blend, p.quotientAx);
        p.quotientBy = OtherQuotient(ay, by, targetLength, blend, p.quotientAy);
        p.startAx = bx;
        p.startAy = by;
        p.startBx = ax;
        p.startBy = ay;
    }
    return p;
}

inline float AddToGoalSum(float sum, float start, double quotient) {
    const float started = static_cast<float>(static_cast<double>(sum) + start);
    return static_cast<float>(started + quotient);
}

// Adds a proposal to the goal sums, A before B, so that a link from a point to itself gives
// that point both.
inline void AddProposal(ScenePoint& a, ScenePoint& b, const LinkProposal& p) {
    a.GoalX = AddToGoalSum(a.GoalX, p.startAx, p.quotientAx);
    a.GoalY = AddToGoalSum(a.GoalY, p.startAy, p.quotientAy);
    b.GoalX = AddToGoalSum(b.GoalX, p.startBx, p.quotientBx);
    b.GoalY = AddToGoalSum(b.GoalY, p.startBy, p.quotientBy);
    a.GoalCount += 1;
    b.GoalCount += 1;
}

// A link's proposals for both ends, added to their goal sums. `a` and `b` may be the same
// record.
inline void AddLinkGoals(ScenePoint& a, ScenePoint& b, float targetLength, float stiffness) {
    AddProposal(a, b, ProposeLink(a.PosX, a.PosY, b.PosX, b.PosY, targetLength, stiffness));
}

// The resolved position is the mean of the proposals, shifted down by gravity; a point no link
// touches stays at its prediction, so it flies on with its velocity.
inline void AverageGoal(ScenePoint& p, float gravity) {
    if (p.GoalCount > 0) {
        const double count = p.GoalCount;
        p.GoalX = static_cast<float>(Divide(p.GoalX, count));
        p.GoalY = static_cast<float>(Divide(p.GoalY, count) + gravity);
    } else {
        p.GoalX = p.PosX;
        p.GoalY = static_cast<float>(static_cast<double>(p.PosY) + gravity);
    }
}
