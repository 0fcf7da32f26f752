#pragma once

#include "scene/Scene.h"

// A press on the muscle panel, any button, at (x, y) in panel units (x bias 0..1, y phase).
// In the editor's link mode with a chosen link, that link becomes a muscle with
// MuscleBias = x and MusclePhase = y. Nothing happens during animation. Returns whether the
// editor must redraw: always in the editor.
bool MusclePanelPressed(Scene& scene, float x, float y);

// A move over the muscle panel: the editor redraws, animation does nothing.
bool MusclePanelMoved(const Scene& scene);
