#pragma once

#include "scene/Scene.h"

// Fills PolygonScreen with the device pixels of the polygon's corners, from the design
// positions or, when `useSimulatedPositions`, from GoalX/GoalY as animation frames draw points.
// Corners whose point is not in the scene are skipped; returns the number of pixels written to
// the front of PolygonScreen, the count to hand to the polygon call. Positions are rounded to
// the nearest pixel, halves to even, and clamped so that no conversion overflows.
int FillPolygonScreen(Scene& scene, bool useSimulatedPositions);
