#pragma once

// The phases of one sub-step, in the order the tick runs them. Each runs over all its records,
// in ascending index order, before the next begins; the loop bounds are read once at the start.

#include "scene/Scene.h"

// TargetLength of every link from the muscle clock SimTime.
void DriveMuscles(Scene& scene);

// While Holding, pulls Points[HeldPoint] toward (DragTargetX, DragTargetY). A HeldPoint that
// names no point is ignored.
void PullHeldPoint(Scene& scene);

// Velocity (clamped to -2 .. 2 per axis) and predicted position of every point.
void Integrate(Scene& scene);

// GoalX, GoalY and GoalCount of every point become 0.
void ResetGoals(Scene& scene);

// Every link adds a proposed position to the goal sums of both its endpoints. All links read
// the same predicted positions, so their order matters only through the rounding of the sums.
// A link whose endpoint names no point is skipped.
void RelaxLinks(Scene& scene);

// Every goal becomes the mean of its proposals, shifted by Gravity in y.
void AverageGoals(Scene& scene);

// The arena's circle, floor, walls and ceiling act on every goal and velocity.
void ApplyBoundaries(Scene& scene);
