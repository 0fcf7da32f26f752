/*
 * Switches a scene between editing and playing, with Scene::Editing as the state both directions
 * turn on. StartAnimation first writes rest lengths and stiffness into the design's links, then
 * copies or moves the records into the simulation, where StartRecords resets positions and
 * velocities. StopAnimation only resets flags and the clock, so it does not bring back records
 * that were handed over.
 */
#include "PlaySwitch.h"

#include <cmath>
#include <utility>

namespace {

// A draw of exactly 0.5 gives 0, so that velocity component starts at rest.
float RandomSign(RandomSequence& random) {
    const float r = random.Next() - 0.5f;
    return r > 0 ? 1.0f : (r < 0 ? -1.0f : 0.0f);
}

// The simulation's records, copies of the design's, start where the design puts them.
void StartRecords(SimulationState& sim, RandomSequence& random) {
    for (ScenePoint& p : sim.Points) {
        p.PosX = p.GoalX = p.X;
        p.PosY = p.GoalY = p.Y;
        // X draws before Y; swapping them would change every run, since the sequence is never
        // reseeded.
        p.VelX = static_cast<float>(RandomSign(random) * 0.00001);
        p.VelY = static_cast<float>(RandomSign(random) * 0.00001);
    }
    sim.Holding = kFalse;
}

} // namespace

bool CanStartAnimation(const Scene& scene) {
    // These are upper indices: two points give 1, one link gives 0.
    return scene.SceneReady == kTrue && scene.design.LastPoint() > 0 &&
           scene.design.LastLink() >= 0;
}

float DesignLength(const Design& design, const SceneLink& link) {
    const ScenePoint& a = design.Points[link.P1];
    const ScenePoint& b = design.Points[link.P2];
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void BeginSimulation(SimulationState& sim, const Design& design, RandomSequence& random) {
    sim.Points = design.Points;
    sim.Links = design.Links;
    StartRecords(sim, random);
}

bool StartAnimation(Scene& scene, RandomSequence& random, float stiffnessText,
                    DesignRecords records) {
    if (scene.Editing != kTrue || !CanStartAnimation(scene)) {
        return false;
    }
    scene.Editing = kFalse;
    Design& design = scene.design;
    // Must precede the hand-over, because DesignLength reads design.Points.
    for (SceneLink& link : design.Links) {
        link.RestLength = DesignLength(design, link);
        link.Stiffness = design.LinkStiffness;
    }
    if (records == DesignRecords::HandedOver) {
        scene.sim.Points = std::move(design.Points);
        scene.sim.Links = std::move(design.Links);
        // Moving leaves the array without its spare record; a fresh one restores upper index -1.
        design.Points = {};
        design.Links = {};
        StartRecords(scene.sim, random);
    } else {
        BeginSimulation(scene.sim, design, random);
    }
    scene.editor.Holding = kFalse;
    // Takes effect at the next Play: with 1 stored and 3 passed, this run's links keep 1.
    design.LinkStiffness = stiffnessText;
    return true;
}

void StopAnimation(Scene& scene) {
    scene.sim.SimTime = 0;
    scene.Editing = kTrue;
    scene.sim.Holding = kFalse;
    scene.editor.Holding = kFalse;
}

void SetLinkStiffness(Scene& scene, float stiffness) {
    for (SceneLink& link : scene.design.Links) {
        link.Stiffness = stiffness;
    }
    for (SceneLink& link : scene.sim.Links) {
        link.Stiffness = stiffness;
    }
    scene.design.LinkStiffness = stiffness;
}
