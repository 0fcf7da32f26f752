#pragma once

#include "RunnerOptions.h"

#include "scene/Scene.h"

// --optimize: searches the muscle timing of the prepared scene (after start-up, the file and
// --connect, not playing) and saves the best design to --save. One JSON line per generation on
// standard output, progress on standard error; SIGINT ends the search after the generation that
// is running and the best so far is still saved. Returns the runner's exit status.
int RunOptimization(const RunnerOptions& options, const Scene& scene);
