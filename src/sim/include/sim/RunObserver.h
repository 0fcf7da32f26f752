#pragma once

// What watches a run (SimulationRun.h): the state at Play, then the state after every tick, and
// after each an answer whether the run goes on. Observers only read the state, so a run plays
// the same bits whoever watches it; an observer that answers false ends the run there (an
// optimiser's candidate at its first wall touch, a cancelled export, an output that failed).

#include "LocomotionMetrics.h"
#include "scene/Scene.h"

#include <optional>
#include <utility>

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // The state at Play, tick 0. False ends the run before its first tick.
    virtual bool AtPlay(const Scene& scene) = 0;
    // The state after tick `tick` (1, 2, ...). False ends the run there.
    virtual bool AfterTick(int tick, const Scene& scene) = 0;
};

// An observer made of one callable, bool(int tick, const Scene&), that sees the state at Play
// as tick 0 and every later tick alike: a progress report, a stop flag, frames on a schedule.
template <class Callable> class TickObserver final : public RunObserver {
  public:
    explicit TickObserver(Callable callable) : callable_(std::move(callable)) {}
    bool AtPlay(const Scene& scene) override { return callable_(0, scene); }
    bool AfterTick(int tick, const Scene& scene) override { return callable_(tick, scene); }

  private:
    Callable callable_;
};

// The locomotion metrics of a run from Play on; never ends the run.
class MetricsObserver final : public RunObserver {
  public:
    explicit MetricsObserver(TrackShape track = TrackShape::Arena) : track_(track) {}
    bool AtPlay(const Scene& scene) override {
        metrics_.emplace(scene.sim, track_);
        return true;
    }
    bool AfterTick(int, const Scene& scene) override {
        metrics_->AfterTick(scene.sim);
        return true;
    }
    // What the run showed so far; an empty report before Play.
    LocomotionReport Report() const { return metrics_ ? metrics_->Report() : LocomotionReport{}; }

  private:
    TrackShape track_;
    std::optional<LocomotionMetrics> metrics_;
};
