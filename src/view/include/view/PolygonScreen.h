#pragma once

#include "Camera.h"
#include "Surface.h"
#include "scene/Scene.h"

#include <vector>

// The polygon's corners in device pixels, as the polygon call takes them. A cache of the view
// that draws the polygon: every drawing refills it, and it keeps its size between drawings so
// that a frame allocates nothing once it has grown.
using PolygonPixels = std::vector<PixelPoint>;

// Fills `screen` with the device pixels of the polygon's corners at their design positions.
// Corners whose point is not in the design are skipped; returns the number of pixels written to
// the front of `screen`, the count to hand to the polygon call. Positions are rounded to the
// nearest pixel, halves to even, and clamped so that no conversion overflows.
int FillPolygonScreen(const Design& design, PolygonPixels& screen);

// As above, at the simulated positions (GoalX, GoalY) where animation frames draw points.
int FillPolygonScreen(const Design& design, const SimulationState& sim, PolygonPixels& screen);

// As the two above, the pixels through a camera.
int FillPolygonScreen(const Design& design, const Camera& camera, PolygonPixels& screen);
int FillPolygonScreen(const Design& design, const SimulationState& sim, const Camera& camera,
                      PolygonPixels& screen);
