#pragma once

#include "scene/Scene.h"

#include <cstddef>

// The most links the command makes: the project file holds the link count in a single, which
// counts exactly up to 2^24, and it keeps a dense scene at a wide radius from exhausting memory.
inline constexpr std::size_t kMaxConnectedLinks = std::size_t{1} << 24;

// Replaces every link by one link for each pair of points whose design positions lie within
// `radius` (distance computed in double, held as single, d <= radius). Links come in the order
// b = 0..LastPoint, a = 0..b-1, written P1 = b, P2 = a, alive, every other field zero. Then
// compacts, clears the choice (SelectedLink = -1) and ends any chain (Holding = false).
// Points are bucketed on a grid so the cost follows the points and the pairs found.
// Returns false, changing nothing, for a scene of more than 32768 points (the endpoints would
// not fit in 16 bits), when more than kMaxConnectedLinks links would be made, or when the links
// cannot be allocated.
bool SoedinTochkiVRadiuse(Scene& scene, float radius);
