#pragma once

// The project files: the .sv2 reader and writer, the New, Load, Save and Save As commands, and
// the recovery file that keeps an unsaved design across a crash.
//
// What the library offers is this folder; everything else in src/project/ is its own.

#include "FileCommands.h" // the file commands on the scene
#include "PlayerPage.h"   // the design in the browser player's page
#include "ProjectFile.h"  // the .sv2 reader and writer
#include "ProjectPart.h"  // a part of a design on the clipboard
#include "Recovery.h"     // the recovery file
