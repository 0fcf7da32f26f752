#pragma once

#include "scene/Scene.h"

// Appends `pointIndex` as the polygon's next corner unless it repeats the last corner (only an
// immediate repeat is refused). The polygon is shown
// from its second corner on. An index that is not a point of the scene is ignored.
void AppendPolygonCorner(Scene& scene, int pointIndex);
