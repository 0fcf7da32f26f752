#pragma once

// The animation frame: what every tick shows once its sub-steps are done. The scene view gets
// the floor, the arena's arc, every link coloured by its strain, a ring per point and the
// polygon; the muscle panel its guide lines, a bar per muscle, the travelling wave, the mid line
// and a dot per muscle. Points are drawn where they were resolved (GoalX, GoalY).

#include "Camera.h"
#include "PolygonScreen.h"
#include "Surface.h"
#include "scene/Scene.h"
#include "sim/Arena.h"

// Redraws both surfaces from scratch into their persistent images from the simulation state, the
// design's polygon and the display settings; the caller shows them (Refresh) when the tick ends.
// `polygonScreen` is the view's cache of the polygon's pixels. Links and polygon corners that
// name no point are left out.
void DrawAnimationFrame(const Scene& scene, Surface& pic, Surface& grafik,
                        PolygonPixels& polygonScreen);

// What the scene view shows of a run: the camera's part of the scene, and the track the run
// plays on. The arena through the default camera is the frame above, pixel for pixel. The long
// track has no arc: its floor runs under the view to the walls at its ends, with a mark every
// kDistanceMarkStep units, a taller one every fifth.
struct FrameView {
    Camera camera;
    TrackShape track = TrackShape::Arena;
};

// The view of a run's next frame after `last`, of the state in `scene`: on the long track the
// camera follows the centre of mass (FollowedCentre), on the arena it stays where it is. The
// runner's frames, the window's play and its export take their views from here, each starting
// from its own camera.
FrameView NextFrameView(const FrameView& last, const Scene& scene);

// As above, through the view; sets pic's user scale to the camera's (ApplyCamera).
void DrawAnimationFrame(const Scene& scene, Surface& pic, Surface& grafik,
                        PolygonPixels& polygonScreen, const FrameView& view);

// The scene view's part of a frame alone, through the view: what a picture of several runs side
// by side draws for each of them. Clears pic first and leaves it unshown.
void DrawSceneFrame(const Scene& scene, Surface& pic, PolygonPixels& polygonScreen,
                    const FrameView& view);

// The red of a link of length d pulling toward targetLength: 255 k / (1 + k) with the strain
// scaled by k = 500 |d - L| / L, rounded half to even: 0 at the target length, 128 at a strain
// of 0.2 %, 212 at 1 %. A target length of 0 or less, or a length that is not a number, gives
// full red.
int LinkStrainRed(double d, float targetLength);
