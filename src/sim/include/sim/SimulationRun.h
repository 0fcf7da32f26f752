#pragma once

// One run of a design: Play pressed on a scene in the editor, then timer ticks at fixed
// settings, each handed to the run's observers (RunObserver.h). The runner, the exported
// animation and the optimiser's candidates play such runs, so from the same scene, random
// sequence and settings they all play the bits the window plays.
//
// The run owns its tick engine and the scene it plays. It steps one tick at a time (a preview
// shown tick by tick) or plays on to a number of ticks; neither allocates per tick once the
// engine has built its adjacency.

#include "RunObserver.h"
#include "TickEngine.h"
#include "scene/Defaults.h"
#include "scene/PlaySwitch.h"
#include "scene/RandomSequence.h"
#include "scene/Scene.h"

#include <cstdint>
#include <optional>
#include <vector>

// A point held toward a target for the whole run, as the pointer holds a grabbed point.
struct RunGrab {
    std::int32_t Point = 0;
    float X = 0;
    float Y = 0;
};

struct RunSettings {
    int SubStepSetting = kDefaults.SubStepSetting;
    // The leading number of the stiffness box when Play is pressed: the links play at the
    // design's LinkStiffness, and this one becomes the design's next.
    float StiffnessText = kDefaults.LinkStiffness;
    // The tick engine's threads; every count plays the same bits.
    int Threads = 1;
    std::optional<RunGrab> Grab;
    TrackShape Track = TrackShape::Arena; // Arena.h
    // Kept: the played scene keeps the design's records, as the window's does. HandedOver: they
    // become the simulation's (PlaySwitch.h), for a run whose observers never read them.
    DesignRecords Records = DesignRecords::Kept;
};

class SimulationRun {
  public:
    // Presses Play on `scene` (in the editor, with the physical settings to play at), which
    // draws the points' start velocities from `random`.
    SimulationRun(Scene scene, RandomSequence& random, const RunSettings& settings);
    SimulationRun(const SimulationRun&) = delete;
    SimulationRun& operator=(const SimulationRun&) = delete;

    // From now on `observer`, which outlives the run, watches it: it sees the state at Play at
    // once, then every tick after the observers added before it. Only before the first tick;
    // a run that Play refused has nothing to show.
    void Observe(RunObserver& observer);

    // False when Play refused the design: nothing moves.
    bool Started() const { return started_; }
    // An observer ended the run.
    bool Stopped() const { return stopped_; }
    // Whether another tick can be played.
    bool CanStep() const { return started_ && !stopped_; }
    // The ticks played since Play.
    int Ticks() const { return ticks_; }

    // One tick, which every observer sees; returns whether the run goes on after it. Does
    // nothing when no tick can be played.
    bool Step();
    // Steps until `ticks` ticks have been played or an observer ends the run; true when the run
    // got there and no observer ended it.
    bool PlayTo(int ticks);

    const Scene& scene() const { return scene_; }

  private:
    Scene scene_;
    int subStepSetting_;
    TrackShape track_;
    bool started_;
    bool stopped_ = false;
    int ticks_ = 0;
    TickEngine engine_;
    std::vector<RunObserver*> observers_;
};
