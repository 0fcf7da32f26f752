#pragma once

// One candidate of the muscle-timing search: a design whose muscles got a phase and a bias each
// (and perhaps a clock rate), played from Play for a number of ticks, scored by how it moved.
//
// The decision vector lists every muscle in ascending link order, its phase then its bias, and
// last the muscle clock rate when the rate is searched too. A vector is written into the design
// as singles, exactly as a project file stores them, so the saved design plays the score found.
//
// The wall rule: the arena is only 130 units wide and a good walker reaches a wall within
// seconds. Pressed against it, a mechanism can squash and shift its centre on along the wall,
// and every candidate that gets there bunches up at the same travel, so the score of a run is
// taken at its first wall touch (LocomotionMetrics): the run ends there. Then a longer run can
// never rank a mechanism that sits at the wall above one that is still travelling.

#include "MuscleEffort.h"
#include "UprightWatch.h"
#include "scene/Defaults.h"
#include "scene/Scene.h"
#include "sim/LocomotionMetrics.h"
#include "sim/SimulationRun.h"

#include <optional>
#include <span>
#include <vector>

enum class TimingObjective {
    Right,  // travel of the centre of mass to the right
    Left,   // travel to the left
    Either, // travel either way
    Height, // height above the floor of the highest point any point reached
};

// A phase enters only through sin(phase + clock), so one turn covers every timing.
inline constexpr double kPhaseLow = 0;
inline constexpr double kPhaseHigh = 6.283185307179586;
// The muscle panel sets a bias from 0 (the panel's left edge) to 1 (its right edge).
inline constexpr double kBiasLow = 0;
inline constexpr double kBiasHigh = 1;
// The window's muscle-rate bar gives -0.05 to 0.05 per sub-step.
inline constexpr double kRateLow = -0.05;
inline constexpr double kRateHigh = 0.05;

// What a run scores when it stops being finite: below any motion a finite run can show (the
// arena bounds every finite travel and height to a few hundred units).
inline constexpr double kWorstScore = -1e9;

struct TimingRunSettings {
    int ticks = kDefaults.OptimizeTicks;
    int subStepSetting = kDefaults.SubStepSetting; // the speed box: N + 1 sub-steps per tick
    float stiffness = kDefaults.LinkStiffness;
    TimingObjective objective = TimingObjective::Right;
    bool rateToo = false; // the muscle clock rate is a variable too
    TrackShape track = TrackShape::Arena;
    // A run ends when the body turns over (UprightWatch.h), scored as far as it got.
    bool upright = false;
    // The muscles' effort (MuscleEffort.h) is measured too, as a second objective.
    bool effort = false;
};

// The links the vector times, ascending: the design's muscles.
std::vector<int> MuscleLinks(const Design& design);

// The vector's length for `muscles` muscles.
int VariableCount(int muscles, bool rateToo);

// The design's own timing as a vector (a rate outside the bar's range is held to it, a phase
// brought into one turn), and its bounds.
std::vector<double> VariablesOf(const Design& design, const std::vector<int>& muscles,
                                bool rateToo);
void VariableBounds(int muscles, bool rateToo, std::vector<double>& low, std::vector<double>& high);

// Writes the vector into the design's muscles (and rate), as singles.
void ApplyVariables(Design& design, const std::vector<int>& muscles, bool rateToo,
                    std::span<const double> x);

// The score of one finished or stopped run: larger is better, kWorstScore for a run that
// stopped being finite.
double ScoreOf(const LocomotionReport& report, TimingObjective objective);

// Watches one run from Play and says when it is over for the score: at its first wall touch, at
// its first value that is not a finite number, when asked to keep upright at the first tick the
// body has turned over, or after the run's ticks. As the observer of a SimulationRun it ends the
// run at the first three; the run's length is the run's own.
class RunScorer final : public RunObserver {
  public:
    RunScorer(const SimulationState& atPlay, TimingObjective objective,
              TrackShape track = TrackShape::Arena, bool upright = false, bool effort = false)
        : metrics_(atPlay, track), objective_(objective) {
        if (upright) {
            upright_.emplace(atPlay);
        }
        if (effort) {
            effort_.emplace(atPlay);
        }
    }

    // Whether the run goes on to another tick.
    bool GoesOn(int ticks) const { return metrics_.Ticks() < ticks && Scoring(); }
    void AfterTick(const SimulationState& sim) {
        metrics_.AfterTick(sim);
        if (effort_) {
            effort_->AfterTick(sim);
        }
        if (upright_ && overturnedTick_ < 0 && !upright_->Upright(sim)) {
            overturnedTick_ = metrics_.Ticks();
        }
    }

    // The state at Play is the one the scorer was made with.
    bool AtPlay(const Scene&) override { return Scoring(); }
    bool AfterTick(int, const Scene& scene) override {
        AfterTick(scene.sim);
        return Scoring();
    }

    LocomotionReport Report() const { return metrics_.Report(); }
    double Score() const { return ScoreOf(metrics_.Report(), objective_); }
    // The tick at which the body turned over; -1 while it has not, or when it may.
    int OverturnedTick() const { return overturnedTick_; }
    // The muscles' effort up to where the run is scored; 0 when it is not measured.
    double Effort() const { return effort_ ? effort_->Total() : 0; }

  private:
    // Neither a wall touched nor a value gone non-finite yet, nor the body turned over.
    bool Scoring() const {
        return !metrics_.TouchedWall() && metrics_.StayedFinite() && overturnedTick_ < 0;
    }

    LocomotionMetrics metrics_;
    TimingObjective objective_;
    std::optional<UprightWatch> upright_;
    std::optional<MuscleEffort> effort_;
    int overturnedTick_ = -1;
};

struct TimingRunResult {
    double score = kWorstScore;
    LocomotionReport report; // up to the first wall touch or non-finite tick, else all ticks
    int overturnedTick = -1; // with the upright rule: the tick at which the run was ended
    double effort = 0;       // when measured
};

// One candidate's run from Play, a tick at a time: `base` (a scene after start-up, with the
// settings and the design of the search, not playing) with the vector applied, started as a
// fresh window starts it and played single-threaded, so the same inputs give the same bits on
// any thread. The search plays it to its end; the dialog's preview shows it tick by tick.
class CandidateRun {
  public:
    CandidateRun(const Scene& base, const TimingRunSettings& settings,
                 const std::vector<int>& muscles, std::span<const double> x);
    CandidateRun(const CandidateRun&) = delete;
    CandidateRun& operator=(const CandidateRun&) = delete;

    // False when Play refused the design: nothing moves.
    bool Started() const { return run_.Started(); }
    // Whether the run goes on to another tick for the score.
    bool GoesOn() const { return run_.CanStep() && run_.Ticks() < ticks_; }
    void Tick() { run_.Step(); }
    // Plays the ticks left for the score.
    void PlayToEnd() { run_.PlayTo(ticks_); }

    const Scene& scene() const { return run_.scene(); }
    TimingRunResult Result() const;

  private:
    SimulationRun run_;
    int ticks_;
    RunScorer scorer_;
};

// A candidate's run played to its end and scored.
TimingRunResult PlayCandidate(const Scene& base, const TimingRunSettings& settings,
                              const std::vector<int>& muscles, std::span<const double> x);
