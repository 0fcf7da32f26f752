#include "Polygon.h"

#include <algorithm>
#include <cstddef>

void AppendPolygonCorner(Scene& scene, int pointIndex) {
    if (!IsLivePoint(scene, pointIndex)) {
        return;
    }
    const int count =
        std::clamp<std::size_t>(std::max(scene.PolygonCount, 0), 0, scene.PolygonVertices.size());
    if (count > 0 && scene.PolygonVertices[static_cast<std::size_t>(count - 1)] == pointIndex) {
        return;
    }
    scene.PolygonCount = count + 1;
    scene.PolygonVertices.resize(static_cast<std::size_t>(scene.PolygonCount));
    scene.PolygonScreen.resize(static_cast<std::size_t>(scene.PolygonCount));
    scene.PolygonVertices.back() = pointIndex;
    if (scene.PolygonCount > 1) {
        scene.PolygonShown = kTrue;
    }
}
