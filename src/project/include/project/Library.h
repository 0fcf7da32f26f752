#pragma once

// The project files: the .sv2 and JSON readers and writers, the link form, the New, Load, Save
// and Save As commands, and the recovery file that keeps an unsaved design across a crash.
//
// What the library offers is this folder; everything else in src/project/ is its own.

#include "DesignFile.h"   // a design file of either form, told apart by content and by name
#include "DesignJson.h"   // the JSON form of a design, and the foreign spring models it reads
#include "DesignLink.h"   // a design as a compact text for a link
#include "FileCommands.h" // the file commands on the scene
#include "PlayerPage.h"   // the design in the browser player's page
#include "ProjectFile.h"  // the .sv2 reader and writer
#include "ProjectPart.h"  // a part of a design on the clipboard
#include "Recovery.h"     // the recovery file
