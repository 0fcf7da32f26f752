#pragma once

#include "scene/Scene.h"

// Replaces every link by one link for each pair of points whose design positions lie within
// `radius` (distance computed in double, held as single, d <= radius). Links come in the order
// b = 0..LastPoint, a = 0..b-1, written P1 = b, P2 = a, alive, every other field zero. Then
// compacts, clears the choice (SelectedLink = -1) and ends any chain (Holding = false).
// Points are bucketed on a grid so the cost follows the points and the pairs found.
// Returns false, changing nothing, for a scene of more than 32768 points (the endpoints would
// not fit in 16 bits) or when the links cannot be allocated.
bool SoedinTochkiVRadiuse(Scene& scene, float radius);
