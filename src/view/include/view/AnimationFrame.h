#pragma once

// The animation frame: what every tick shows once its sub-steps are done. The scene view gets
// the floor, the arena's arc, every link coloured by its strain, a ring per point and the
// polygon; the muscle panel its guide lines, a bar per muscle, the travelling wave, the mid line
// and a dot per muscle. Points are drawn where they were resolved (GoalX, GoalY).

#include "PolygonScreen.h"
#include "Surface.h"
#include "scene/Scene.h"

// Redraws both surfaces from scratch into their persistent images from the simulation state, the
// design's polygon and the display settings; the caller shows them (Refresh) when the tick ends.
// `polygonScreen` is the view's cache of the polygon's pixels. Links and polygon corners that
// name no point are left out.
void DrawAnimationFrame(const Scene& scene, Surface& pic, Surface& grafik,
                        PolygonPixels& polygonScreen);

// The red of a link of length d pulling toward targetLength: 255 k / (1 + k) with the strain
// scaled by k = 500 |d - L| / L, rounded half to even: 0 at the target length, 128 at a strain
// of 0.2 %, 212 at 1 %. A target length of 0 or less, or a length that is not a number, gives
// full red.
int LinkStrainRed(double d, float targetLength);
