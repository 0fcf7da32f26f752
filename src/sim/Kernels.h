#pragma once

// The arithmetic one sub-step does on one record, apart from the arena (Arena.h). Every formula
// is evaluated in double from single inputs and rounded to single where it is stored; the few
// intermediate results that are singles too are rounded with their own casts. Keeping these
// roundings exactly where they are makes a run repeat bit for bit, which the tests check.

#include "Geometry.h"
#include "scene/Scene.h"

#include <cmath>

// The length a link pulls toward at clock time `simTime`. A muscle's length factor swings
// between 1 - MuscleBias and 2 - MuscleBias once per 2 pi of clock, MusclePhase shifting it in
// time; any IsMuscle other than true is a plain link held at its rest length.
inline float MuscleTargetLength(const SceneLink& link, float simTime) {
    if (link.IsMuscle != kTrue) {
        return link.RestLength;
    }
    const double angle = static_cast<double>(link.MusclePhase) + simTime;
    return static_cast<float>((0.5 * std::sin(angle) - link.MuscleBias + 1.5) * link.RestLength);
}

// Pulls a grabbed point 1/201 of the way toward the pointer. Both the predicted and the resolved
// position come from the predicted one, so after this GoalX - PosX = (target - PosX) / 201 is
// what the integration adds to the velocity, which itself loses a factor of 1.3: the point
// accelerates toward the pointer in proportion to its distance and does not oscillate for long.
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

// One coordinate of a link's proposal added to a goal sum: other + (own - other) * L / H. The
// sum with the goal, the difference and its product with L are singles; the quotient by the
// blend length H stays double until the store.
inline float AddProposal(float goalSum, float own, float other, float length, double blend) {
    const float start = static_cast<float>(static_cast<double>(goalSum) + other);
    const float difference = static_cast<float>(static_cast<double>(own) - other);
    const float stretched = static_cast<float>(static_cast<double>(difference) * length);
    return static_cast<float>(start + stretched / blend);
}

// The link's proposals for both endpoints, added to their goal sums. Each endpoint is proposed
// on the line through both predicted positions at distance d * L / H from the other one, where
// the blend length H = (d + L * S) / (S + 1) is the mean of d and L weighted 1 to S: stiffness 0
// asks for the target length at once (and overshoots, both ends moving), a large stiffness
// leaves each end near its own prediction. A link whose H is 0 (both ends at one place and
// L * S = 0, or a negative L with L * S = -d) proposes each end's own prediction instead of
// dividing by zero. `a` and `b` may be the same record; its goal then gets both proposals.
inline void AddLinkGoals(ScenePoint& a, ScenePoint& b, float targetLength, float stiffness) {
    const float ax = a.PosX;
    const float ay = a.PosY;
    const float bx = b.PosX;
    const float by = b.PosY;
    const double d = Distance(ax, ay, bx, by);
    const float lengthTimesStiffness =
        static_cast<float>(static_cast<double>(targetLength) * stiffness);
    const float stiffnessPlusOne = static_cast<float>(static_cast<double>(stiffness) + 1.0);
    const double blend = (d + lengthTimesStiffness) / stiffnessPlusOne;
    if (blend == 0) {
        a.GoalX = static_cast<float>(static_cast<double>(a.GoalX) + ax);
        a.GoalY = static_cast<float>(static_cast<double>(a.GoalY) + ay);
        b.GoalX = static_cast<float>(static_cast<double>(b.GoalX) + bx);
        b.GoalY = static_cast<float>(static_cast<double>(b.GoalY) + by);
    } else {
        a.GoalX = AddProposal(a.GoalX, ax, bx, targetLength, blend);
        a.GoalY = AddProposal(a.GoalY, ay, by, targetLength, blend);
        b.GoalX = AddProposal(b.GoalX, bx, ax, targetLength, blend);
        b.GoalY = AddProposal(b.GoalY, by, ay, targetLength, blend);
    }
    a.GoalCount += 1;
    b.GoalCount += 1;
}

// The resolved position is the mean of the proposals, shifted down by gravity; a point no link
// touches stays at its prediction, so it flies on with its velocity.
inline void AverageGoal(ScenePoint& p, float gravity) {
    if (p.GoalCount > 0) {
        p.GoalX = static_cast<float>(static_cast<double>(p.GoalX) / p.GoalCount);
        p.GoalY = static_cast<float>(static_cast<double>(p.GoalY) / p.GoalCount + gravity);
    } else {
        p.GoalX = p.PosX;
        p.GoalY = static_cast<float>(static_cast<double>(p.PosY) + gravity);
    }
}
