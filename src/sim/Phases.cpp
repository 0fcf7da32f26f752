/*
 * Applies the per-record kernels to the links and points in place, so each phase hands its results
 * on through the records: RelaxLinks reads the TargetLength that DriveMuscles set and adds to
 * goals that ResetGoals must have cleared first.
 */
#include "Phases.h"

#include "Arena.h"
#include "Kernels.h"

void DriveMuscles(SimulationState& sim) {
    const float simTime = sim.SimTime;
    for (SceneLink& link : sim.Links) {
        link.TargetLength = MuscleTargetLength(link, simTime);
    }
}

void PullHeldPoint(SimulationState& sim, const TickInput& input) {
    // Any value of Holding other than kTrue counts as not holding.
    if (input.Holding != kTrue || !sim.Points.contains(input.HeldPoint)) {
        return;
    }
    PullTowardPointer(sim.Points[input.HeldPoint], input.DragTargetX, input.DragTargetY);
}

void Integrate(SimulationState& sim) {
    for (ScenePoint& p : sim.Points) {
        IntegratePoint(p);
    }
}

void ResetGoals(SimulationState& sim) {
    for (ScenePoint& p : sim.Points) {
        p.GoalX = 0;
        p.GoalY = 0;
        // Left uncleared, the count would carry earlier proposals into the next mean.
        p.GoalCount = 0;
    }
}

void RelaxLinks(SimulationState& sim) {
    ScenePoint* points = sim.Points.begin();
    const unsigned pointCount = static_cast<unsigned>(sim.Points.count());
    for (const SceneLink& link : sim.Links) {
        // A file not written by this program could name a point that does not exist.
        const unsigned p1 = static_cast<unsigned>(link.P1);
        const unsigned p2 = static_cast<unsigned>(link.P2);
        // As unsigned, a negative index becomes huge (-1 turns into 4294967295), so one comparison
        // rejects both ends of the range.
        if (p1 >= pointCount || p2 >= pointCount) {
            continue;
        }
        AddLinkGoals(points[p1], points[p2], link.TargetLength, link.Stiffness);
    }
}

void AverageGoals(SimulationState& sim, float gravity) {
    for (ScenePoint& p : sim.Points) {
        AverageGoal(p, gravity);
    }
}

void ApplyBoundaries(SimulationState& sim, float friction, TrackShape track) {
    // Every shape but Long gets the arena.
    if (track == TrackShape::Long) {
        for (ScenePoint& p : sim.Points) {
            ApplyLongTrack(p, friction);
        }
        return;
    }
    for (ScenePoint& p : sim.Points) {
        ApplyArena(p, friction);
    }
}
