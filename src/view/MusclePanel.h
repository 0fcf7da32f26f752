#pragma once

// The muscle panel's editor picture. The panel's x runs from 0 to its scale width W (1), its y is
// a muscle phase in radians, 0 at the top and 15 at the bottom. A muscle sits at
// (MuscleBias, MusclePhase); the wave x = 0.5 sin(y + SimTime) + W / 2 is the shared clock, so
// the bar from a muscle to the wave at its height is its length factor minus 1.

#include "Surface.h"
#include "scene/Scene.h"

// x of the travelling wave at height y: 0.5 sin(y + SimTime) + W / 2.
float MusclePanelWaveX(double y, float simTime, float scaleWidth);

// The 19 guide lines, an eighth of a cycle apart, in the current pen width.
void DrawMusclePanelGuides(Surface& grafik);

// The vertical line at x = 0.5, in the current pen width.
void DrawMusclePanelMidLine(Surface& grafik);

// The wave, every muscle's bar, the 19 guide lines and the mid line.
void DrawMusclePanelFirstPart(const Scene& scene, Surface& grafik);

// A small ring at every muscle.
void DrawMusclePanelDots(const Scene& scene, Surface& grafik);

// Link mode only: a red ring around the selected link when it is a muscle, then pen width 5 and
// a blue dot on the hovered link when it is a muscle.
void DrawMusclePanelLinkMarks(const Scene& scene, Surface& grafik);
