#pragma once

// A 64-bit fingerprint of a simulation state: every field of every point and link record, in
// declaration order, then the muscle clock and the sub-step counter. Two states hash alike
// exactly when they hold the same bits, so a recorded hash proves that a change of the code
// moved no bit of a run.

#include "scene/Scene.h"

#include <cstdint>

std::uint64_t StateHash(const IndexedArray<ScenePoint>& points,
                        const IndexedArray<SceneLink>& links, float simTime, std::int16_t subStep);
