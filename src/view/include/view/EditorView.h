#pragma once

// The editor picture: the grid, the design, the highlights of the current edit mode on the scene
// view, and the muscle panel. Drawn from scratch into both persistent images and shown once at
// the end, so the user never sees a half-drawn picture.
//
// The grid and the links are drawn as one kept run (Surface::LayerKey), named by a key made of
// every drawn link's ends and flags: a picture whose key is the same (a hover, a point's
// selection, a change of mode) starts from the surface's copy of that run, and one whose key
// differs lets the surface paint again only where the lines changed.

#include "Camera.h"
#include "PolygonScreen.h"
#include "Surface.h"
#include "scene/Scene.h"

// Redraws the scene view `pic` and the muscle panel `grafik` from the design positions, the wave
// at the muscle clock's time. Changes only the surfaces and, in polygon mode, the view's cache
// `polygonScreen`. Indices held
// outside the arrays (HotPoint, HotLink, SelectedLink, polygon corners) that name no record
// count as none.
void Draw(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen);

// As above, through a camera: sets pic's user scale to the camera's (ApplyCamera). The default
// camera draws the picture above, pixel for pixel.
void Draw(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen,
          const Camera& camera);
