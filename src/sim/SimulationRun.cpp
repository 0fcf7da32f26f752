#include "SimulationRun.h"

#include "Tick.h"

#include <utility>

SimulationRun::SimulationRun(Scene scene, RandomSequence& random, const RunSettings& settings)
    : scene_(std::move(scene)), subStepSetting_(settings.SubStepSetting), track_(settings.Track),
      started_(StartAnimation(scene_, random, settings.StiffnessText, settings.Records)),
      engine_(settings.Threads) {
    // Nothing in a tick lets go of a held point, so holding it once holds it throughout.
    if (started_ && settings.Grab) {
        scene_.sim.Holding = kTrue;
        scene_.sim.HeldPoint = settings.Grab->Point;
        scene_.sim.DragTargetX = settings.Grab->X;
        scene_.sim.DragTargetY = settings.Grab->Y;
    }
}

void SimulationRun::Observe(RunObserver& observer) {
    if (!started_ || ticks_ > 0) {
        return;
    }
    observers_.push_back(&observer);
    if (!observer.AtPlay(scene_)) {
        stopped_ = true;
    }
}

bool SimulationRun::Step() {
    if (!CanStep()) {
        return false;
    }
    TickInput input = TickInputOf(scene_, subStepSetting_);
    input.Track = track_;
    engine_.Run(scene_.sim, input);
    ++ticks_;
    // Every observer sees every tick played, even when one before it has ended the run.
    for (RunObserver* observer : observers_) {
        if (!observer->AfterTick(ticks_, scene_)) {
            stopped_ = true;
        }
    }
    return !stopped_;
}

bool SimulationRun::PlayTo(int ticks) {
    while (ticks_ < ticks && Step()) {
    }
    return started_ && !stopped_ && ticks_ >= ticks;
}
