#pragma once

// How far and how well a mechanism moves over a run: the centre of mass at Play and now, its
// travel and speed, the travel per muscle cycle, the most strained link, the highest and lowest
// point reached, the first value that stopped being finite and the first touch of a wall.
//
// A LocomotionMetrics watches the simulation state at Play and after every tick and keeps only
// a few numbers, so it allocates nothing and costs one pass over the points and one over the
// links per tick, a fraction of the tick itself. It only reads the state: a run with it is the
// same run bit for bit. The report can be taken at any tick (a status line, an optimiser that
// stops a run early) and holds plain numbers; how they are printed is up to the caller.
//
// Coordinates are the arena's: x grows to the right, y grows downward (the floor is y = 99).
// On the long track the same holds; only its right wall is further on.

#include "Arena.h"
#include "scene/Scene.h"

#include <optional>

// A point counts as touching a wall when its x lies within this distance of x = 0 or x = 130
// (the long track's x = 10000) or beyond. The state is seen once a tick, while a point pressed
// against a wall is pushed back and forth across it between sub-steps, so some slack is needed to
// see it; a quarter of a cell keeps out a point resting on the cell centre next to the wall (x =
// 0.5 or 129.5).
inline constexpr double kWallTouchTolerance = 0.25;

// A value reached at a tick by one record: a link for the strain, a point for the extremes.
struct TickRecord {
    double value = 0;
    int index = -1;
    int tick = -1;
};

struct LocomotionReport {
    int ticks = 0;  // ticks observed after Play
    int points = 0; // points of the last state seen

    // The mean of the points' PosX and PosY, in double; not a number without points.
    double startCentreX = 0;
    double startCentreY = 0;
    double endCentreX = 0;
    double endCentreY = 0;
    // End minus start. travelY < 0 means the centre went up, since y grows downward.
    double travelX = 0;
    double travelY = 0;

    // travelX per second of the 64-ticks-per-second clock; absent before the first tick.
    std::optional<double> meanSpeedX;
    // How far the muscle clock SimTime moved, in cycles of 2 pi, counted positive whichever way
    // the clock runs, so that travelPerCycle has the sign of travelX.
    double muscleCycles = 0;
    // travelX / muscleCycles; absent when the clock did not move.
    std::optional<double> travelPerCycle;

    // |length - RestLength| / RestLength of the most stretched or compressed link, over links
    // with a positive rest length and both ends in the scene; absent when there is none.
    std::optional<TickRecord> peakStrain;
    // The smallest y any point reached (highest) and the largest (lowest).
    std::optional<TickRecord> highest;
    std::optional<TickRecord> lowest;

    // The first tick at which a position, velocity or goal of a point, or the clock, was not a
    // finite number; absent while everything stayed finite. The strain, the extremes and the
    // wall touch describe the ticks before it only: what follows is no motion of the mechanism.
    // The end centre, the travel and what follows from them are then not numbers.
    std::optional<int> firstNonFiniteTick;
    // The first tick at which a point touched a wall (kWallTouchTolerance), and which point;
    // value holds that point's x.
    std::optional<TickRecord> firstWallTouch;
};

class LocomotionMetrics {
  public:
    // Starts watching a run at Play: `sim` is tick 0.
    explicit LocomotionMetrics(const SimulationState& atPlay, TrackShape track = TrackShape::Arena);

    // The state after the next tick.
    void AfterTick(const SimulationState& sim);

    // What the states seen so far show; the end is the last state seen. Ties go to the earlier
    // tick, then to the lower index.
    LocomotionReport Report() const;

    int Ticks() const { return tick_; }
    bool StayedFinite() const { return firstNonFiniteTick_ < 0; }
    bool TouchedWall() const { return wallTouch_.tick >= 0; }

  private:
    void Observe(const SimulationState& sim);

    double rightTouch_; // the x from which a point touches the right wall
    int tick_ = 0;
    int points_ = 0;
    double startCentreX_ = 0, startCentreY_ = 0, startTime_ = 0;
    double centreX_ = 0, centreY_ = 0, time_ = 0;
    TickRecord strain_, highest_, lowest_, wallTouch_;
    int firstNonFiniteTick_ = -1;
};
