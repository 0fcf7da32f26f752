#pragma once

// A 64-bit fingerprint of a simulation state: every field of every point and link record, in
// declaration order, then the muscle clock and the sub-step counter. Two states hash alike
// exactly when they hold the same bits, so a recorded hash proves that a change of the code
// moved no bit of a run, and two machines that print the same hash of a run's last state played
// the same run.

#include "scene/Scene.h"

#include <cstdint>
#include <string>

std::uint64_t StateHash(const IndexedArray<ScenePoint>& points,
                        const IndexedArray<SceneLink>& links, float simTime, std::int16_t subStep);

// The hash of a run's state, as the runner's metrics and race print it.
inline std::uint64_t StateHash(const SimulationState& sim) {
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

// The hash as 16 lowercase hexadecimal digits: a JSON number would lose bits in readers that
// hold numbers as doubles.
std::string StateHashText(std::uint64_t hash);
