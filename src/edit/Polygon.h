#pragma once

#include "scene/Scene.h"

// Appends `pointIndex` as the polygon's next corner unless it repeats the last corner (only an
// immediate repeat is refused). PolygonScreen grows with PolygonVertices; the polygon is shown
// from its second corner on. An index that is not a point of the scene is ignored.
void AppendPolygonCorner(Scene& scene, int pointIndex);

// Fills PolygonScreen with the device pixels of the corners, from the design positions or,
// when `useSimulatedPositions`, from GoalX/GoalY as animation frames draw points. Corners
// whose point is not in the scene are skipped; returns the number of pixels written to the
// front of PolygonScreen, the count to hand to the polygon call. Positions are rounded to the
// nearest pixel, halves to even, and clamped so that no conversion overflows.
int FillPolygonScreen(Scene& scene, bool useSimulatedPositions);
