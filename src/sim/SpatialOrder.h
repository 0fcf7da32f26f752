#pragma once

// An order of points along a Hilbert curve over their positions, so that points near each other
// in the plane come near each other in memory. The tick engine lays out its arrays in this
// order; which order it is changes only where the data lies, never a result.

#include "scene/Scene.h"

#include <cstdint>
#include <vector>

// The points' indices, [0, count), in the order of the curve through the cells of a square grid
// over their predicted positions (ties and positions that are not finite numbers keep their
// index order).
std::vector<std::int32_t> HilbertOrder(const ScenePoint* points, int count);

// HilbertOrder, unless the records' own order keeps the ends of the links closer in memory (on
// average over the links that join two points), as a grid's rows do; then that order.
std::vector<std::int32_t> LocalOrder(const ScenePoint* points, int count, const SceneLink* links,
                                     int linkCount);
