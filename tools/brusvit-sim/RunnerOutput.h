#pragma once

// The runner's CSV lines. Singles are printed with %.9g, which reads back to the same single.

#include "scene/Scene.h"
#include "sim/LocomotionMetrics.h"

#include <cstdint>
#include <cstdio>

// rate,MuscleRate; point,i,X,Y per point; link,j,P1,P2,IsMuscle,MusclePhase,MuscleBias,Stiffness
// per link, Booleans as -1 and 0.
void PrintDesign(std::FILE* out, const Scene& scene);

// time,T,SimTime, then state,T,i,GoalX,GoalY,PosX,PosY,VelX,VelY per point.
void PrintState(std::FILE* out, const SimulationState& sim, int tick);

// The report as one JSON object on one line, keys in the order of LocomotionReport (README.md
// lists them). Numbers are printed with %.9g; an absent value, and any number that is not
// finite, is null, so a run that went non-finite still prints valid JSON. Last comes
// "state_hash", the StateHash of the run's last state as 16 hexadecimal digits.
void PrintMetrics(std::FILE* out, const LocomotionReport& report, std::uint64_t stateHash);
