#pragma once

#include "Arena.h"
#include "scene/Defaults.h"
#include "scene/Scene.h"

#include <cstdint>

// The largest setting the 16-bit sub-step counter can count up to.
inline constexpr int kMaxSubStepSetting = 32767;

// Everything a tick reads besides the simulation state, taken once when the tick starts: no
// control changes while a tick runs.
struct TickInput {
    int SubStepSetting = 0; // N: a tick runs N + 1 sub-steps
    float Friction = 0;
    float Gravity = 0;
    float MuscleRate = 0; // the muscle clock's advance per sub-step
    Bool16 Holding = kFalse;
    std::int32_t HeldPoint = 0;
    float DragTargetX = 0;
    float DragTargetY = 0;
    TrackShape Track = TrackShape::Arena; // the window plays in the arena
};

// The input of the window's next tick: the panel's parameters, the design's muscle rate and the
// grabbed point of the running simulation.
TickInput TickInputOf(const Scene& scene, int subStepSetting);

// Sub-steps one tick runs for a setting: N + 1 for a whole N >= 0, one for a negative N.
int SubStepsPerTick(int subStepSetting);

// One sub-step: the phases in order, then the muscle clock advances by MuscleRate.
void RunSubStep(SimulationState& sim, const TickInput& input);

// One timer tick: sub-steps while the setting is above SubStep, counting SubStep up, which
// leaves it 0 at the end: N + 1 sub-steps for a setting N >= 0. Settings above
// kMaxSubStepSetting count as that. Draws nothing (the caller draws the frame after the tick)
// and allocates nothing. The plain loop of the phases, which the fast tick is checked against.
// The same tick, bit for bit, runs on a TickEngine (TickEngine.h) that its caller owns.
void RunTickReference(SimulationState& sim, const TickInput& input);
