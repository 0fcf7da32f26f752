/*
 * Gathers a tick's input from the scene and runs the tick as a plain loop of sub-steps over the
 * simulation state.
 */
#include "Tick.h"

#include "Phases.h"

#include <algorithm>

TickInput TickInputOf(const Scene& scene, int subStepSetting) {
    TickInput input;
    input.SubStepSetting = subStepSetting;
    input.Friction = scene.settings.Friction;
    input.Gravity = scene.settings.Gravity;
    input.MuscleRate = scene.design.MuscleRate;
    input.Holding = scene.sim.Holding;
    input.HeldPoint = scene.sim.HeldPoint;
    input.DragTargetX = scene.sim.DragTargetX;
    input.DragTargetY = scene.sim.DragTargetY;
    return input;
}

int SubStepsPerTick(int subStepSetting) {
    return 1 + std::clamp(subStepSetting, 0, kMaxSubStepSetting);
}

void RunSubStep(SimulationState& sim, const TickInput& input) {
    // Muscles set target lengths before the links relax towards them, and the clock moves last, so
    // the whole sub-step sees its starting time.
    DriveMuscles(sim);
    PullHeldPoint(sim, input);
    Integrate(sim);
    ResetGoals(sim);
    RelaxLinks(sim);
    AverageGoals(sim, input.Gravity);
    ApplyBoundaries(sim, input.Friction, input.Track);
    sim.SimTime = static_cast<float>(static_cast<double>(sim.SimTime) + input.MuscleRate);
}

void RunTickReference(SimulationState& sim, const TickInput& input) {
    // Without this cap a setting of 40000 would stay above the 16-bit counter and the loop would
    // never end.
    const int setting = std::min(input.SubStepSetting, kMaxSubStepSetting);
    for (;;) {
        RunSubStep(sim, input);
        // From SubStep 0, setting 2 runs three sub-steps.
        if (setting > sim.SubStep) {
            sim.SubStep = static_cast<std::int16_t>(sim.SubStep + 1);
        } else {
            sim.SubStep = 0;
            return;
        }
    }
}
