#pragma once

// The muscle-timing search: one candidate's run and score, the pagmo search over them, its
// batches spread over threads and, in an MPI build, over ranks.
//
// What the library offers is this folder; everything else in src/optimize/ is its own.

#include "MpiBatchSharing.h"       // a batch shared among MPI ranks
#include "MuscleEffort.h"          // how much the muscles moved over a run
#include "OrderedBatchEvaluator.h" // a batch on a fixed number of threads, in candidate order
#include "TimingOptimizer.h"       // the search
#include "TimingRun.h"             // one candidate's run and score
#include "UprightWatch.h"          // whether a body has turned over
