#pragma once

// The scene model: the point and link records, the state split by who changes it, Play and
// Stop, start-up with the defaults everything starts from, the never-reseeded random sequence,
// number texts and the scenes tests and benchmarks share.
//
// What the library offers is this folder; everything else in src/scene/ is its own.

#include "Defaults.h"       // the settings everything starts from
#include "IndexedArray.h"   // the arrays indexed from the spare record -1
#include "NumberText.h"     // the texts of numbers in the user's separator
#include "PlaySwitch.h"     // Play and Stop
#include "RandomSequence.h" // the random sequence Play draws from
#include "Scene.h"          // the records and the split state
#include "SceneBuilders.h"  // scenes for tests, benchmarks and the runner
#include "Startup.h"        // start-up and the default block
