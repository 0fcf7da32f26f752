#pragma once

// Designs played side by side at the same settings and ranked by how far they went. Each plays
// from Play as the runner plays a file, with a random sequence of its own fresh from start-up,
// so a design's run in a race is the run `brusvit-sim FILE` plays at those settings, to the bit.
//
// The runs are independent: they play on a pool of threads, each run's tick on a share of them.
// Which thread plays which run changes no bit, so a race gives the same results at every thread
// count.

#include "LocomotionMetrics.h"
#include "SimulationRun.h"
#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

class WorkerPool;

// One design's place in a race.
struct RaceStanding {
    int entry = 0; // its index in the order the designs were given
    LocomotionReport report;
    std::uint64_t hash = 0; // StateHash of its state now
};

class Race {
  public:
    // Presses Play on each scene (in the editor, with its physical settings) with `settings`;
    // settings.Threads is the threads of the whole race.
    Race(std::vector<Scene> scenes, const RunSettings& settings);
    ~Race();
    Race(const Race&) = delete;
    Race& operator=(const Race&) = delete;

    int size() const { return static_cast<int>(lanes_.size()); }
    // The first design Play refused (fewer than two points or no link), or -1.
    int FirstRefused() const;
    // The ticks every run has played since Play.
    int Ticks() const { return ticks_; }

    // Plays every run on to `ticks` ticks; each run plays on its own, so a long step costs one
    // hand-over of the pool, not one a tick.
    void PlayTo(int ticks);
    void Step() { PlayTo(ticks_ + 1); }

    const Scene& scene(int entry) const;
    // Every design, best first (RaceOrder).
    std::vector<RaceStanding> Standings() const;

  private:
    struct Lane;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::unique_ptr<WorkerPool> pool_;
    int ticks_ = 0;
};

// The ranking of runs: farthest travel to the right first, a travel that is not a number last,
// ties in the order given. Indices into `reports`.
std::vector<int> RaceOrder(const std::vector<LocomotionReport>& reports);
