#pragma once

// The simulation: the tick (the plain reference and the fast engine on every core), one run
// of a design from Play with its observers, the frame schedule, the locomotion metrics and the
// arithmetic every tick shares.
//
// What the library offers is this folder; everything else in src/sim/ is its own.

#include "Arena.h"             // the arena and its contacts
#include "FrameSchedule.h"     // which ticks a run shows and for how long
#include "Geometry.h"          // distances in double from singles
#include "Kernels.h"           // one record's arithmetic of a sub-step
#include "LinkDigest.h"        // whether the links changed, in two words
#include "LocomotionMetrics.h" // how far and how well a mechanism moves
#include "PaceChooser.h"       // whether a tick runs on the team or one thread
#include "PlayedStateQueue.h"  // played states consumed beside the run
#include "Race.h"              // designs played side by side and ranked
#include "RunObserver.h"       // what watches a run
#include "SimulationRun.h"     // one run of a design from Play
#include "StateHash.h"         // a fingerprint of a state
#include "Tick.h"              // the tick's input and the plain reference tick
#include "TickEngine.h"        // the fast tick, bit for bit the reference
#include "Trigonometry.h"      // the sine and cosine, the same on every C library
#include "VectorKernels.h"     // the fast tick's passes, plain and vector
