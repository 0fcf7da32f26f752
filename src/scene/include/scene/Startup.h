#pragma once

#include "Defaults.h"
#include "Scene.h"

// Values the start-up routine reads from the parameter panel; a fresh panel shows the defaults.
struct StartupParameters {
    float Friction = kDefaults.Friction;
    float LinkStiffness = kDefaults.LinkStiffness;
    float Gravity = kDefaults.Gravity;
};

// Gravity from the gravity bar: (value - maximum / 2) / 25000, the halving fractional.
float GravityFromBar(int value, int maximum);

// Fills `design` with the 3 x 6 block of 18 points in which every pair of points is linked
// (153 links, the higher index first), every record alive, rest lengths from the design.
void BuildDefaultBlock(Design& design, float linkStiffness);

// The start-up routine on the scene state: parameters, editor state, the default block.
// The window does the rest (controls, captions, drawing).
void RunStartup(Scene& scene, const StartupParameters& parameters);
