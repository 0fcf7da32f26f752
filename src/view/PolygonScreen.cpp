/*
 * Turns the polygon corners of a design into device pixels, packed at the front of a buffer the
 * caller owns. The overloads differ in where positions come from, X/Y of the design or GoalX/GoalY
 * of the simulation, and in whether a default Camera stands in. Both camera overloads end in Fill.
 */
#include "PolygonScreen.h"

#include <algorithm>
#include <cstddef>

namespace {

template <typename Position>
int Fill(const Design& design, const IndexedArray<ScenePoint>& points, Position position,
         const Camera& camera, PolygonPixels& screen) {
    // A negative PolygonCount becomes 0, and one past the list is cut: 5 with 3 vertices reads 3.
    const std::size_t count =
        std::min<std::size_t>(std::max(design.PolygonCount, 0), design.PolygonVertices.size());
    // The buffer only grows, so entries past the returned count may be left from an earlier call.
    if (screen.size() < count) {
        screen.resize(count);
    }
    int written = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const int corner = design.PolygonVertices[k];
        if (!points.contains(corner)) {
            continue;
        }
        const auto [x, y] = position(points[corner]);
        screen[static_cast<std::size_t>(written++)] = FarCameraPixel(camera, x, y);
    }
    return written;
}

} // namespace

int FillPolygonScreen(const Design& design, PolygonPixels& screen) {
    return FillPolygonScreen(design, Camera{}, screen);
}

int FillPolygonScreen(const Design& design, const SimulationState& sim, PolygonPixels& screen) {
    return FillPolygonScreen(design, sim, Camera{}, screen);
}

int FillPolygonScreen(const Design& design, const Camera& camera, PolygonPixels& screen) {
    return Fill(
        design, design.Points,
        [](const ScenePoint& p) { return std::pair<float, float>(p.X, p.Y); }, camera, screen);
}

int FillPolygonScreen(const Design& design, const SimulationState& sim, const Camera& camera,
                      PolygonPixels& screen) {
    return Fill(
        design, sim.Points,
        [](const ScenePoint& p) { return std::pair<float, float>(p.GoalX, p.GoalY); }, camera,
        screen);
}
