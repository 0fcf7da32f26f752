#include "Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Rounds to the nearest pixel with halves to even (the default rounding mode); positions far
// off the view are clamped, and a position that is not a number maps to 0, so the conversion
// to a 32-bit integer is always defined.
std::int32_t ToPixel(double v) {
    constexpr double kLimit = 1e9;
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::nearbyint(std::clamp(v, -kLimit, kLimit)));
}

} // namespace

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

int FillPolygonScreen(Scene& scene, bool useSimulatedPositions) {
    const std::size_t count =
        std::min<std::size_t>(std::max(scene.PolygonCount, 0), scene.PolygonVertices.size());
    if (scene.PolygonScreen.size() < count) {
        scene.PolygonScreen.resize(count);
    }
    int written = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int corner = scene.PolygonVertices[k];
        if (!IsLivePoint(scene, corner)) {
            continue;
        }
        const ScenePoint& p = scene.Points[corner];
        const double x = useSimulatedPositions ? p.GoalX : p.X;
        const double y = useSimulatedPositions ? p.GoalY : p.Y;
        scene.PolygonScreen[static_cast<std::size_t>(written++)] = {ToPixel(x * 6.87),
                                                                    ToPixel(y * 6.49)};
    }
    return written;
}
