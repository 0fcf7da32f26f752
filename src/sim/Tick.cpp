#include "Tick.h"

#include "Phases.h"

#include <algorithm>

int SubStepsPerTick(int subStepSetting) {
    return 1 + std::clamp(subStepSetting, 0, kMaxSubStepSetting);
}

void RunSubStep(Scene& scene) {
    DriveMuscles(scene);
    PullHeldPoint(scene);
    Integrate(scene);
    ResetGoals(scene);
    RelaxLinks(scene);
    AverageGoals(scene);
    ApplyBoundaries(scene);
    scene.SimTime = static_cast<float>(static_cast<double>(scene.SimTime) + scene.MuscleRate);
}

void RunTick(Scene& scene, int subStepSetting) {
    const int setting = std::min(subStepSetting, kMaxSubStepSetting);
    for (;;) {
        RunSubStep(scene);
        if (setting > scene.SubStep) {
            scene.SubStep = static_cast<std::int16_t>(scene.SubStep + 1);
        } else {
            scene.SubStep = 0;
            return;
        }
    }
}
