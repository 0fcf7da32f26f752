/*
 * Appends corners to the polygon, taking PolygonCount within the array's bounds as the number
 * already there.
 */
#include "Polygon.h"

#include <algorithm>
#include <cstddef>

void AppendPolygonCorner(Scene& scene, int pointIndex) {
    if (!IsLivePoint(scene.design, pointIndex)) {
        return;
    }
    // A count of 5 with 3 entries becomes 3 and a negative one 0, so reading the last corner stays
    // inside the array.
    const int count = std::clamp<std::size_t>(std::max(scene.design.PolygonCount, 0), 0,
                                              scene.design.PolygonVertices.size());
    if (count > 0 &&
        scene.design.PolygonVertices[static_cast<std::size_t>(count - 1)] == pointIndex) {
        return;
    }
    scene.design.PolygonCount = count + 1;
    scene.design.PolygonVertices.resize(static_cast<std::size_t>(scene.design.PolygonCount));
    scene.design.PolygonVertices.back() = pointIndex;
    if (scene.design.PolygonCount > 1) {
        scene.design.PolygonShown = kTrue;
    }
}
