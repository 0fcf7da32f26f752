#pragma once

// The phases of one sub-step, in the order the tick runs them. Each runs over all its records,
// in ascending index order, before the next begins; the loop bounds are read once at the start.

#include "Tick.h"
#include "scene/Scene.h"

// TargetLength of every link from the muscle clock SimTime.
void DriveMuscles(SimulationState& sim);

// While the input holds a point, pulls it toward the input's drag target. A HeldPoint that
// names no point is ignored.
void PullHeldPoint(SimulationState& sim, const TickInput& input);

// Velocity (clamped to -2 .. 2 per axis) and predicted position of every point.
void Integrate(SimulationState& sim);

// GoalX, GoalY and GoalCount of every point become 0.
void ResetGoals(SimulationState& sim);

// Every link adds a proposed position to the goal sums of both its endpoints. All links read
// the same predicted positions, so their order matters only through the rounding of the sums.
// A link whose endpoint names no point is skipped.
void RelaxLinks(SimulationState& sim);

// Every goal becomes the mean of its proposals, shifted by `gravity` in y.
void AverageGoals(SimulationState& sim, float gravity);

// The arena's circle, floor, walls and ceiling (or the long track's edges) act on every goal
// and velocity.
void ApplyBoundaries(SimulationState& sim, float friction, TrackShape track = TrackShape::Arena);
