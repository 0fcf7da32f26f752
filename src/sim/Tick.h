#pragma once

#include "scene/Scene.h"

#include <cstdint>

// The pace of the animation timer. Its 1 ms interval was delivered at the resolution of the
// system clock, about 64 ticks per second, and the speed setting was chosen for that pace; a
// faster timer would make every mechanism run many times faster than it was built to.
inline constexpr int kTicksPerSecond = 64;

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
void RunTickReference(SimulationState& sim, const TickInput& input);

// The same tick, bit for bit, on the calling thread's own TickEngine (TickEngine.h) with every
// thread of the machine: the window's tick. The engine keeps its adjacency from tick to tick
// while the links keep their ends, and allocates only when it rebuilds it.
void RunTick(SimulationState& sim, const TickInput& input);
