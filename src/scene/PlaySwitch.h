#pragma once

#include "RandomSequence.h"
#include "Scene.h"

// Play needs at least two points and at least one link.
bool CanStartAnimation(const Scene& scene);

// Copies the design into the simulation fields, gives every point a tiny random velocity
// (one sign draw per component), sets rest lengths and stiffness, and enters animation.
// `stiffnessText` is the leading number of the stiffness box, read after the links got the
// current LinkStiffness. Returns false, changing nothing, when Play is refused.
bool StartAnimation(Scene& scene, RandomSequence& random, float stiffnessText);

// Leaves animation: the muscle clock restarts, a grabbed point is released.
void StopAnimation(Scene& scene);

// The distance between the design positions of a link's endpoints, in single precision.
float DesignLength(const Scene& scene, const SceneLink& link);
