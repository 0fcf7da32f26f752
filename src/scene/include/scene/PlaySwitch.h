#pragma once

#include "RandomSequence.h"
#include "Scene.h"

// Play needs at least two points and at least one link.
bool CanStartAnimation(const Scene& scene);

// Makes `sim` a fresh run of `design`: copies of its records whose simulated positions and goals
// are the design positions, every point with a tiny random velocity (one sign draw per
// component, in point order), nothing grabbed. The links keep the rest lengths and stiffness
// the design's records hold. The clock is left as it is.
void BeginSimulation(SimulationState& sim, const Design& design, RandomSequence& random);

// What Play does with the design's point and link records. The window keeps them for the editor
// to return to; a run that never returns to the editor (the runner) hands them over to the
// simulation, whose records start as copies of them, so that a large design is held once. A
// design handed over keeps its polygon, rates and stiffness, and has no points or links left.
enum class DesignRecords { Kept, HandedOver };

// Gives every link of the design its rest length and the current LinkStiffness, begins the
// simulation from the design, ends any chain and enters animation. `stiffnessText` is the
// leading number of the stiffness box, read after the links got the current LinkStiffness.
// Returns false, changing nothing, when Play is refused.
bool StartAnimation(Scene& scene, RandomSequence& random, float stiffnessText,
                    DesignRecords records = DesignRecords::Kept);

// Leaves animation: the muscle clock restarts, a grabbed point is released.
void StopAnimation(Scene& scene);

// The stiffness control: every link of the design and of the simulation, and LinkStiffness, get
// `stiffness`, so a change during animation acts on the running mechanism at once.
void SetLinkStiffness(Scene& scene, float stiffness);

// The distance between the design positions of a link's endpoints, in single precision.
float DesignLength(const Design& design, const SceneLink& link);
