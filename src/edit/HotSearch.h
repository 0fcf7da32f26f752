#pragma once

#include "scene/Scene.h"

// The pointer's hover searches. Both keep a running best distance that starts at 10 and take
// an index when its distance is strictly below the best and the new best is strictly below the
// threshold, so the result is the first index of the smallest distance under the threshold,
// or -1.

inline constexpr double kHotPointThreshold = 2;
inline constexpr float kHotLinkThreshold = 1.5f;

// The point of `points` nearest to (x, y): at the design positions (X, Y) of the design's points,
// or, when `simulated`, at the predicted positions (PosX, PosY) of the simulation's.
int FindHotPoint(const IndexedArray<ScenePoint>& points, float x, float y, bool simulated);

// The link whose handle is nearest to (x, y), the drag target. A link's handle is the midpoint
// of its endpoints' design positions shifted by s = sin(i / (LastLink + 2)) in both
// coordinates, so that links sharing a midpoint get distinct handles. Links whose endpoints are
// not points of the scene are skipped.
int FindHotLink(const Design& design, float x, float y);
