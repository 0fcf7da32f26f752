#pragma once

#include "scene/Scene.h"

// The pace of the animation timer. Its 1 ms interval was delivered at the resolution of the
// system clock, about 64 ticks per second, and the speed setting was chosen for that pace; a
// faster timer would make every mechanism run many times faster than it was built to.
inline constexpr int kTicksPerSecond = 64;

// The largest setting the 16-bit sub-step counter can count up to.
inline constexpr int kMaxSubStepSetting = 32767;

// Sub-steps one tick runs for a setting: N + 1 for a whole N >= 0, one for a negative N.
int SubStepsPerTick(int subStepSetting);

// One sub-step: the phases in order, then the muscle clock advances by MuscleRate.
void RunSubStep(Scene& scene);

// One timer tick: sub-steps while the setting is above SubStep, counting SubStep up, which
// leaves it 0 at the end: N + 1 sub-steps for a setting N >= 0. Settings above
// kMaxSubStepSetting count as that. Draws nothing (the caller draws the frame after the tick)
// and allocates nothing.
void RunTick(Scene& scene, int subStepSetting);
