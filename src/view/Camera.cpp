/*
 * Converts between scene positions and surface pixels, and derives new cameras from a given one
 * for zooming, panning and following. A camera is a left and top edge in scene units plus a zoom;
 * the changing functions work on a copy, so the caller must keep the result. FollowedCentre
 * averages the points and hands the mean to Followed. ApplyCamera passes the same edges and scales
 * to a surface, which then does the conversion for drawing in scene units.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

namespace {

// The lowest the view shows of a track: the floor is a circle radius under y = 99, and the
// arena's view ends at 100.
constexpr double kTrackBottom = 100;

double Clamped(double value, double lo, double hi) {
    // std::clamp needs its bounds in order. A view wider than the track makes hi negative, and the
    // result is then lo.
    return std::clamp(value, lo, std::max(lo, hi));
}

} // namespace

PixelPoint CameraPixel(const Camera& camera, float x, float y) {
    // x - 0 is x, and 6.87 × 1 is 6.87: the default camera rounds what ScenePixel rounds.
    return {RoundToPixel((x - camera.left) * camera.PixelsPerUnitX()),
            RoundToPixel((y - camera.top) * camera.PixelsPerUnitY())};
}

PixelPoint FarCameraPixel(const Camera& camera, float x, float y) {
    // NaN has its own case because std::clamp would return it unchanged; infinities end at the
    // limits.
    auto tame = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kFarScene, kFarScene); };
    return CameraPixel(camera, tame(x), tame(y));
}

std::pair<float, float> CameraScenePosition(const Camera& camera, int px, int py) {
    return {static_cast<float>(camera.left + px / camera.PixelsPerUnitX()),
            static_cast<float>(camera.top + py / camera.PixelsPerUnitY())};
}

Camera ZoomedAbout(const Camera& camera, double zoom, int px, int py) {
    if (!std::isfinite(zoom)) {
        return camera;
    }
    Camera zoomed = camera;
    zoomed.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // The scene position under the pixel, before and after, is the same.
    zoomed.left = camera.left + px / camera.PixelsPerUnitX() - px / zoomed.PixelsPerUnitX();
    // Uses the limited zoom, so the position stays put at the zoom limits too. At pixel 300, going
    // from 10 to 20 pixels a unit moves the edge by 30 - 15 = 15.
    zoomed.top = camera.top + py / camera.PixelsPerUnitY() - py / zoomed.PixelsPerUnitY();
    return zoomed;
}

Camera Panned(const Camera& camera, int dx, int dy) {
    Camera panned = camera;
    panned.left = camera.left - dx / camera.PixelsPerUnitX();
    panned.top = camera.top - dy / camera.PixelsPerUnitY();
    return panned;
}

Camera Followed(const Camera& camera, double x, double y, TrackShape track) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return camera;
    }
    Camera followed = camera;
    const double w = camera.Width(), h = camera.Height();
    const double mx = kFollowMarginX * w, my = kFollowMarginY * h;
    // Moves the view only as far as the margin needs. With w = 100, mx = 30, x = 90 and left = 0,
    // the bounds are 20 and 60, so left becomes 20. The track's limits come afterwards and win
    // over the margins.
    followed.left = std::clamp(camera.left, x - (w - mx), x - mx);
    followed.top = std::clamp(camera.top, y - (h - my), y - my);
    followed.left = Clamped(followed.left, 0, RightWallOf(track) - w);
    followed.top = Clamped(followed.top, 0, kTrackBottom - h);
    return followed;
}

Camera KeptOnTrack(const Camera& camera, TrackShape track) {
    const auto kept = [](double at, double spare, double pixel) {
        // A spare below one pixel, negative included, pins the edge to 0, which also keeps
        // std::clamp's bounds in order.
        return spare < pixel ? 0.0 : std::clamp(at, 0.0, spare);
    };
    Camera moved = camera;
    moved.left =
        kept(camera.left, RightWallOf(track) - camera.Width(), 1 / camera.PixelsPerUnitX());
    moved.top = kept(camera.top, kTrackBottom - camera.Height(), 1 / camera.PixelsPerUnitY());
    return moved;
}

Camera FollowedCentre(const Camera& camera, const SimulationState& sim, TrackShape track) {
    double x = 0, y = 0;
    int count = 0;
    for (const ScenePoint& p : sim.Points) {
        x += p.GoalX;
        y += p.GoalY;
        ++count;
    }
    if (count == 0) {
        return camera;
    }
    return Followed(camera, x / count, y / count, track);
}

DistanceMarks VisibleDistanceMarks(const Camera& camera, TrackShape track) {
    const double step = kDistanceMarkStep;
    const double lo = std::max(camera.left, 0.0);
    const double hi = std::min(camera.left + camera.Width(), double(RightWallOf(track)));
    // Negated so that a NaN edge gives no marks as well.
    if (!(lo <= hi)) {
        return {};
    }
    return {static_cast<int>(std::ceil(lo / step)), static_cast<int>(std::floor(hi / step))};
}

void ApplyCamera(const Camera& camera, Surface& pic) {
    pic.SetUserView(camera.left, camera.top, camera.PixelsPerUnitX(), camera.PixelsPerUnitY());
}
