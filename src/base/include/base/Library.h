#pragma once

// The shared utilities every other library may use: what a failure says, the one writer
// that replaces a file only once it is complete (and its temporary files, which neither a signal
// nor a killed run leaves behind), the system errors in the program's language, and the team of
// threads the tick and the raster surface share.
//
// What the library offers is this folder; everything else in src/base/ is its own.

#include "AtomicFile.h"     // the one way a file is written: whole, or not at all
#include "Failure.h"        // a failure as a value: the reason and the system error behind it
#include "SpinPause.h"      // one round of a spin wait
#include "SystemErrors.h"   // the system errors' reasons in the program's language
#include "TemporaryFiles.h" // the writer's temporary files, removed by a signal or a later run
#include "WorkerPool.h"     // a team of persistent threads that claim the pieces of a job
