#pragma once

// The scene view's camera: which part of the scene the 893 × 649 pixels of the view show. It
// is the scene position of the view's top-left corner and a zoom factor over the arena's 6.87 ×
// 6.49 pixels a unit. The default camera shows the arena as the view always has: every pixel
// of a picture drawn through it is the pixel drawn without one.
//
// The same mapping serves the drawing and the pointer: a scene position becomes a pixel by
// (x - left) × 6.87 × zoom rounded to nearest with ties to even, and a pixel becomes the scene
// position left + px / (6.87 × zoom), so a click on a drawn point lands on that point at every
// zoom.

#include "RasterSurface.h"
#include "Surface.h"
#include "scene/Scene.h"
#include "sim/Arena.h"

#include <utility>

inline constexpr double kMinZoom = 1;
inline constexpr double kMaxZoom = 8;

// While followed, the point is kept this far inside the view, as a fraction of the view's width
// and height: a walker has a good part of the view ahead of it.
inline constexpr double kFollowMarginX = 0.3;
inline constexpr double kFollowMarginY = 0.1;

// The long track's floor carries a mark every this many units from the left wall on.
inline constexpr int kDistanceMarkStep = 10;

struct Camera {
    double left = 0; // the scene x at the view's left edge
    double top = 0;  // the scene y at its top edge
    double zoom = 1; // kMinZoom … kMaxZoom

    double PixelsPerUnitX() const { return kScenePixelsPerUnitX * zoom; }
    double PixelsPerUnitY() const { return kScenePixelsPerUnitY * zoom; }
    // The part of the scene the view shows, in scene units.
    double Width() const { return kSceneViewPixelWidth / PixelsPerUnitX(); }
    double Height() const { return kSceneViewPixelHeight / PixelsPerUnitY(); }
    // The arena as the view shows it without a camera.
    bool IsDefault() const { return left == 0 && top == 0 && zoom == 1; }

    bool operator==(const Camera&) const = default;
};

// A scene position as a device pixel of the view, as ScenePixel is for the default camera.
PixelPoint CameraPixel(const Camera& camera, float x, float y);
// As FarScenePixel: a coordinate that is not a number counts as 0, each is kept within
// kFarScene, so the conversion is always defined.
PixelPoint FarCameraPixel(const Camera& camera, float x, float y);
// The scene position of the view's pixel (px, py), as the pointer reports it.
std::pair<float, float> CameraScenePosition(const Camera& camera, int px, int py);

// The camera zoomed to `zoom` (held within kMinZoom … kMaxZoom) so that the scene position at the
// view's pixel (px, py) stays under that pixel.
Camera ZoomedAbout(const Camera& camera, double zoom, int px, int py);
// The camera moved so that the scene follows a drag of (dx, dy) pixels.
Camera Panned(const Camera& camera, int dx, int dy);

// The camera moved as little as it takes to bring the scene position (x, y) kFollowMarginX and
// kFollowMarginY inside the view, and then kept within the track (from its left wall to its
// right one, from the ceiling to the floor's edge at y = 100), where a view smaller than the
// track fits. A position that is not a number leaves the camera where it is.
Camera Followed(const Camera& camera, double x, double y, TrackShape track);
// The camera moved as little as it takes to keep the view within the track, as Followed keeps
// it; where the track is less than a pixel wider or taller than the view, the view starts at
// its left wall or its ceiling, so the arena at 1× is the default camera's view.
Camera KeptOnTrack(const Camera& camera, TrackShape track);
// Followed at the centre of mass of the state's points where frames draw them (the mean of
// GoalX and GoalY, in double); a state without points leaves the camera.
Camera FollowedCentre(const Camera& camera, const SimulationState& sim, TrackShape track);

// The marks the view shows on the long track's floor: x = kDistanceMarkStep × k for k = first
// … last (none when last < first), from the left wall to the right one.
struct DistanceMarks {
    int first = 0;
    int last = -1;
};
DistanceMarks VisibleDistanceMarks(const Camera& camera, TrackShape track);

// Sets the surface's user scale to the camera's view: the scene view draws through it.
void ApplyCamera(const Camera& camera, Surface& pic);
