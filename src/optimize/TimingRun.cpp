/*
 * Converts between a design's muscle timing and the flat vector a search varies, and plays and
 * scores one such vector. The layout is phase then bias for each muscle in MuscleLinks order, with
 * the rate last if it is searched too; VariablesOf, VariableBounds and ApplyVariables must all
 * keep to it. PlayCandidate builds a CandidateRun on its own copy of the scene, plays it to the
 * end and reads the result from the scorer that observed it.
 */
#include "TimingRun.h"

#include "scene/RandomSequence.h"
#include "sim/Arena.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::vector<int> MuscleLinks(const Design& design) {
    std::vector<int> muscles;
    // LastLink is itself a valid index, so the loop includes it.
    for (int i = 0; i <= design.LastLink(); ++i) {
        if (design.Links[i].IsMuscle != kFalse) {
            muscles.push_back(i);
        }
    }
    return muscles;
}

// Three muscles make 6 variables, or 7 with the rate.
int VariableCount(int muscles, bool rateToo) {
    return 2 * muscles + (rateToo ? 1 : 0);
}

std::vector<double> VariablesOf(const Design& design, const std::vector<int>& muscles,
                                bool rateToo) {
    std::vector<double> x;
    x.reserve(VariableCount(static_cast<int>(muscles.size()), rateToo));
    for (const int i : muscles) {
        const SceneLink& link = design.Links[i];
        // Phase is cyclic, so it is wrapped rather than just clamped: 1.25 times kPhaseHigh
        // becomes a quarter of it. fmod keeps the sign, so a negative remainder is raised by one
        // period, and minus a quarter becomes three quarters.
        double phase = std::fmod(static_cast<double>(link.MusclePhase), kPhaseHigh);
        if (phase < 0) {
            phase += kPhaseHigh;
        }
        x.push_back(std::clamp(phase, kPhaseLow, kPhaseHigh));
        // Bias and rate do not wrap. A design outside their bounds starts the search from the
        // nearest allowed value, and the start score is that of the adjusted timing.
        x.push_back(std::clamp(static_cast<double>(link.MuscleBias), kBiasLow, kBiasHigh));
    }
    if (rateToo) {
        x.push_back(std::clamp(static_cast<double>(design.MuscleRate), kRateLow, kRateHigh));
    }
    return x;
}

void VariableBounds(int muscles, bool rateToo, std::vector<double>& low,
                    std::vector<double>& high) {
    low.clear();
    high.clear();
    for (int m = 0; m < muscles; ++m) {
        low.insert(low.end(), {kPhaseLow, kBiasLow});
        high.insert(high.end(), {kPhaseHigh, kBiasHigh});
    }
    if (rateToo) {
        low.push_back(kRateLow);
        high.push_back(kRateHigh);
    }
}

// Needs at least VariableCount values in x, and muscles taken from a design with the same links.
// Extra values are ignored, such as the dummy variable TimingProblem adds for a design without
// muscles.
void ApplyVariables(Design& design, const std::vector<int>& muscles, bool rateToo,
                    std::span<const double> x) {
    std::size_t k = 0;
    for (const int i : muscles) {
        SceneLink& link = design.Links[i];
        link.MusclePhase = static_cast<float>(x[k++]);
        link.MuscleBias = static_cast<float>(x[k++]);
    }
    if (rateToo) {
        design.MuscleRate = static_cast<float>(x[k]);
    }
}

double ScoreOf(const LocomotionReport& report, TimingObjective objective) {
    // A run that went non-finite gets the worst score, however far it travelled before.
    if (report.firstNonFiniteTick) {
        return kWorstScore;
    }
    double score = 0;
    switch (objective) {
    case TimingObjective::Right:
        score = report.travelX;
        break;
    case TimingObjective::Left:
        score = -report.travelX;
        break;
    case TimingObjective::Either:
        score = std::fabs(report.travelX);
        break;
    case TimingObjective::Height:
        // Vertical positions grow downwards, so a highest point 120 less than the floor's value
        // scores 120.
        score = report.highest ? kArenaFloor - report.highest->value : kWorstScore;
        break;
    }
    // Keeps not-a-number and infinities out of the search, where a not-a-number would break the
    // ordering of scores.
    return std::isfinite(score) ? score : kWorstScore;
}

namespace {

// Works on a copy, because threads playing other candidates read the same base.
Scene Applied(const Scene& base, const std::vector<int>& muscles, bool rateToo,
              std::span<const double> x) {
    Scene scene = base;
    ApplyVariables(scene.design, muscles, rateToo, x);
    return scene;
}

// Every candidate starts from the same never-reseeded sequence, as a fresh window would, and
// plays on one thread.
SimulationRun StartCandidate(Scene scene, const TimingRunSettings& settings) {
    RandomSequence random;
    RunSettings run;
    run.SubStepSetting = settings.subStepSetting;
    run.StiffnessText = settings.stiffness;
    run.Threads = 1;
    run.Track = settings.track;
    return SimulationRun(std::move(scene), random, run);
}

} // namespace

// The scorer is built from the scene inside run_, so run_ must be declared before scorer_. It is
// attached here, before anything plays, so that it observes the run from its start.
CandidateRun::CandidateRun(const Scene& base, const TimingRunSettings& settings,
                           const std::vector<int>& muscles, std::span<const double> x)
    : run_(StartCandidate(Applied(base, muscles, settings.rateToo, x), settings)),
      ticks_(settings.ticks), scorer_(run_.scene().sim, settings.objective, settings.track,
                                      settings.upright, settings.effort) {
    run_.Observe(scorer_);
}

TimingRunResult CandidateRun::Result() const {
    TimingRunResult result;
    // A run that never started keeps the default result, as the scorer has seen nothing to report.
    if (run_.Started()) {
        result.report = scorer_.Report();
        result.score = scorer_.Score();
        result.overturnedTick = scorer_.OverturnedTick();
        result.effort = scorer_.Effort();
    }
    return result;
}

TimingRunResult PlayCandidate(const Scene& base, const TimingRunSettings& settings,
                              const std::vector<int>& muscles, std::span<const double> x) {
    CandidateRun run(base, settings, muscles, x);
    run.PlayToEnd();
    return run.Result();
}
