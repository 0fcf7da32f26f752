#pragma once

// The editor: pointer input and its modes, the muscle panel's input, connecting points within
// a radius and the undo history.
//
// What the library offers is this folder; everything else in src/edit/ is its own.

#include "ConnectWithinRadius.h" // links between every pair of points within a radius
#include "DesignChange.h"        // the change between two designs, as one undo step holds it
#include "DesignHistory.h"       // undo and redo of the design
#include "EditModes.h"           // the edit modes' marks
#include "LinkTuning.h"          // the link fields Play and the stiffness bar set
#include "MusclePanelInput.h"    // a press on the muscle panel
#include "Pointer.h"             // pointer events of the scene view
#include "Selection.h"           // the commands on the marked points
#include "SelectionTool.h"       // the selection mode's pointer handling
