#include "Phases.h"

#include "Arena.h"
#include "Kernels.h"

void DriveMuscles(Scene& scene) {
    const float simTime = scene.SimTime;
    for (SceneLink& link : scene.Links) {
        link.TargetLength = MuscleTargetLength(link, simTime);
    }
}

void PullHeldPoint(Scene& scene) {
    if (scene.Holding != kTrue || !IsLivePoint(scene, scene.HeldPoint)) {
        return;
    }
    PullTowardPointer(scene.Points[scene.HeldPoint], scene.DragTargetX, scene.DragTargetY);
}

void Integrate(Scene& scene) {
    for (ScenePoint& p : scene.Points) {
        IntegratePoint(p);
    }
}

void ResetGoals(Scene& scene) {
    for (ScenePoint& p : scene.Points) {
        p.GoalX = 0;
        p.GoalY = 0;
        p.GoalCount = 0;
    }
}

void RelaxLinks(Scene& scene) {
    ScenePoint* points = scene.Points.begin();
    const unsigned pointCount = static_cast<unsigned>(scene.Points.count());
    for (const SceneLink& link : scene.Links) {
        // A file not written by this program could name a point that does not exist.
        const unsigned p1 = static_cast<unsigned>(link.P1);
        const unsigned p2 = static_cast<unsigned>(link.P2);
        if (p1 >= pointCount || p2 >= pointCount) {
            continue;
        }
        AddLinkGoals(points[p1], points[p2], link.TargetLength, link.Stiffness);
    }
}

void AverageGoals(Scene& scene) {
    const float gravity = scene.Gravity;
    for (ScenePoint& p : scene.Points) {
        AverageGoal(p, gravity);
    }
}

void ApplyBoundaries(Scene& scene) {
    const float friction = scene.Friction;
    for (ScenePoint& p : scene.Points) {
        ApplyArena(p, friction);
    }
}
