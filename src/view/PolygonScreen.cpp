#include "PolygonScreen.h"

#include "Surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A position that is not a number maps to 0 and one far off the view is clamped, so the
// conversion to a 32-bit integer is always defined.
std::int32_t ToPixel(double v) {
    constexpr double kLimit = 1e9;
    if (std::isnan(v)) {
        return 0;
    }
    return RoundToPixel(std::clamp(v, -kLimit, kLimit));
}

} // namespace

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
        scene.PolygonScreen[static_cast<std::size_t>(written++)] = {
            ToPixel(x * kScenePixelsPerUnitX), ToPixel(y * kScenePixelsPerUnitY)};
    }
    return written;
}
