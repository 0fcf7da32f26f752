#pragma once

// A large design of the kind project files hold, for the file benchmarks: random points on the
// arena's cells and random links between them, a tenth of them muscles, the same every time.

#include "scene/Scene.h"

#include <cstdint>
#include <random>

// Design is a scene's Design or a project file's ProjectDesign: both have these three fields.
template <class DesignType> DesignType RandomFileDesign(int points, int links) {
    DesignType design;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> column(0, 129), row(0, 99), point(0, points - 1);
    std::uniform_real_distribution<float> unit(0, 1);
    design.Points.rebuild(points - 1);
    for (ScenePoint& p : design.Points) {
        p.X = static_cast<float>(column(random)) + 0.5f;
        p.Y = static_cast<float>(row(random)) + 0.5f;
        p.Alive = kTrue;
    }
    design.Links.rebuild(links - 1);
    for (SceneLink& link : design.Links) {
        link.P1 = static_cast<std::int16_t>(point(random));
        link.P2 = static_cast<std::int16_t>(point(random));
        link.IsMuscle = unit(random) < 0.1f ? kTrue : kFalse;
        link.MusclePhase = unit(random) * 6.28f;
        link.MuscleBias = unit(random);
        link.Stiffness = 1;
        link.Alive = kTrue;
    }
    design.MuscleRate = 0.01f;
    return design;
}
