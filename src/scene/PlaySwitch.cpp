#include "PlaySwitch.h"

#include <cmath>

namespace {

float RandomSign(RandomSequence& random) {
    const float r = random.Next() - 0.5f;
    return r > 0 ? 1.0f : (r < 0 ? -1.0f : 0.0f);
}

} // namespace

bool CanStartAnimation(const Scene& scene) {
    return scene.SceneReady == kTrue && scene.LastPoint() > 0 && scene.LastLink() >= 0;
}

float DesignLength(const Scene& scene, const SceneLink& link) {
    const ScenePoint& a = scene.Points[link.P1];
    const ScenePoint& b = scene.Points[link.P2];
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool StartAnimation(Scene& scene, RandomSequence& random, float stiffnessText) {
    if (scene.Editing != kTrue || !CanStartAnimation(scene)) {
        return false;
    }
    scene.Editing = kFalse;
    for (ScenePoint& p : scene.Points) {
        p.PosX = p.GoalX = p.X;
        p.PosY = p.GoalY = p.Y;
        p.VelX = static_cast<float>(RandomSign(random) * 0.00001);
        p.VelY = static_cast<float>(RandomSign(random) * 0.00001);
    }
    for (SceneLink& link : scene.Links) {
        link.RestLength = DesignLength(scene, link);
        link.Stiffness = scene.LinkStiffness;
    }
    scene.Holding = kFalse;
    scene.LinkStiffness = stiffnessText;
    return true;
}

void StopAnimation(Scene& scene) {
    scene.SimTime = 0;
    scene.Editing = kTrue;
    scene.Holding = kFalse;
}
