#pragma once

#include "scene/Scene.h"

// Removes every dead point and link, keeps the live records in their order at the front of
// their arrays, renumbers link endpoints and polygon corners to follow their points, and
// shortens the arrays. Also removes live links that name a dead point or an index outside the
// points, and drops polygon corners whose point is dead; a polygon left with fewer than two
// corners is no longer shown. Leaves HotPoint, HotLink, SelectedLink, HeldPoint and
// ClickedPoint as they were. Sets SceneReady. Linear in points + links + corners.
void RedBazaClear(Scene& scene);
