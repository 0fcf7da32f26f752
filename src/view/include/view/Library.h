#pragma once

// The pictures: the drawing surface and its software raster, the editor picture, the animation
// frame and the panel's conversions between controls and parameters.
//
// What the library offers is this folder; everything else in src/view/ is its own.

#include "AnimationFrame.h" // a tick's frame
#include "AxisTicks.h"      // round ticks of a chart axis
#include "Camera.h"         // the part of the scene the view shows
#include "CopyingPtr.h"     // an owning pointer that copies what it owns
#include "EditorView.h"     // the editor picture
#include "Parameters.h"     // the panel's controls as parameters
#include "PolygonScreen.h"  // the polygon's corners in pixels
#include "RaceLanes.h"      // the lanes of a race
#include "RasterPixel.h"    // the raster's pixels
#include "RasterSurface.h"  // the surface in software
#include "Surface.h"        // the drawing surface interface
