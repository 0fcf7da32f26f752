#include "LocomotionMetrics.h"

#include "Arena.h"
#include "Tick.h"

#include <cmath>
#include <numbers>

LocomotionMetrics::LocomotionMetrics(const SimulationState& atPlay, TrackShape track)
    : rightTouch_(RightWallOf(track) - kWallTouchTolerance) {
    Observe(atPlay);
    startCentreX_ = centreX_;
    startCentreY_ = centreY_;
    startTime_ = time_;
}

void LocomotionMetrics::AfterTick(const SimulationState& sim) {
    ++tick_;
    Observe(sim);
}

void LocomotionMetrics::Observe(const SimulationState& sim) {
    // The sums of singles in double cannot overflow (32768 points of at most 3.4e38 each), so
    // a sum is finite exactly when every value in it is; an infinity and its opposite give a
    // NaN, which is not finite either.
    double sumX = 0;
    double sumY = 0;
    double sumRest = 0; // velocities and goals, only for the finiteness test
    // This tick's extremes and wall touch, kept only if the tick turns out finite.
    TickRecord highest, lowest, wallTouch;
    const int lastPoint = sim.Points.upper();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = sim.Points[i];
        const double x = p.PosX;
        const double y = p.PosY;
        sumX += x;
        sumY += y;
        sumRest += static_cast<double>(p.VelX) + p.VelY + p.GoalX + p.GoalY;
        if (highest.index < 0 || y < highest.value) {
            highest = {y, i, tick_};
        }
        if (lowest.index < 0 || y > lowest.value) {
            lowest = {y, i, tick_};
        }
        if (wallTouch.index < 0 && (x <= kWallTouchTolerance || x >= rightTouch_)) {
            wallTouch = {x, i, tick_};
        }
    }
    points_ = lastPoint + 1;
    const double count = points_;
    centreX_ = points_ > 0 ? sumX / count : std::nan("");
    centreY_ = points_ > 0 ? sumY / count : std::nan("");
    time_ = sim.SimTime;
    if (firstNonFiniteTick_ >= 0) {
        return;
    }
    if (!std::isfinite(sumX + sumY + sumRest + time_)) {
        firstNonFiniteTick_ = tick_;
        return;
    }

    // A later tick replaces a record only when it beats it, so ties keep the earlier tick.
    if (highest.index >= 0 && (highest_.index < 0 || highest.value < highest_.value)) {
        highest_ = highest;
    }
    if (lowest.index >= 0 && (lowest_.index < 0 || lowest.value > lowest_.value)) {
        lowest_ = lowest;
    }
    if (wallTouch_.index < 0) {
        wallTouch_ = wallTouch;
    }
    // Most links are no more strained than the peak so far p, which their squared lengths show
    // without a square root or a division: beating it takes a length d > r (1 + p) or, while
    // p < 1, d < r (1 - p). The squared bounds are widened by a billionth, far beyond their
    // rounding, so they pass every link that beats the peak, and the exact strain decides.
    constexpr double kMargin = 1e-9;
    double longer = 0;  // (1 + p)^2 (1 - margin)
    double shorter = 0; // (1 - p)^2 (1 + margin), 0 once no compression can beat p
    auto setBounds = [&](double peak) {
        longer = (1 + peak) * (1 + peak) * (1 - kMargin);
        shorter = peak < 1 ? (1 - peak) * (1 - peak) * (1 + kMargin) : 0;
    };
    setBounds(strain_.index < 0 ? -1 : strain_.value); // no peak yet: every link passes
    const int lastLink = sim.Links.upper();
    for (int j = 0; j <= lastLink; ++j) {
        const SceneLink& link = sim.Links[j];
        const double rest = link.RestLength;
        if (!(rest > 0) || !sim.Points.contains(link.P1) || !sim.Points.contains(link.P2)) {
            continue;
        }
        const ScenePoint& a = sim.Points[link.P1];
        const ScenePoint& b = sim.Points[link.P2];
        // The differences and squares of Distance (Geometry.h), so the strain is its strain.
        const double dx = static_cast<double>(b.PosX) - a.PosX;
        const double dy = static_cast<double>(b.PosY) - a.PosY;
        const double squared = dx * dx + dy * dy;
        const double restSquared = rest * rest;
        if (!(squared > longer * restSquared) && !(squared < shorter * restSquared)) {
            continue;
        }
        // Finite positions give a finite strain unless the rest length is infinite.
        const double strain = std::abs(std::sqrt(squared) - rest) / rest;
        if (std::isfinite(strain) && (strain_.index < 0 || strain > strain_.value)) {
            strain_ = {strain, j, tick_};
            setBounds(strain);
        }
    }
}

LocomotionReport LocomotionMetrics::Report() const {
    LocomotionReport r;
    r.ticks = tick_;
    r.points = points_;
    r.startCentreX = startCentreX_;
    r.startCentreY = startCentreY_;
    r.endCentreX = centreX_;
    r.endCentreY = centreY_;
    r.travelX = centreX_ - startCentreX_;
    r.travelY = centreY_ - startCentreY_;
    if (tick_ > 0) {
        r.meanSpeedX = r.travelX / (static_cast<double>(tick_) / kTicksPerSecond);
    }
    const double clockTravel = time_ - startTime_;
    r.muscleCycles = std::abs(clockTravel) / (2 * std::numbers::pi);
    // A clock gone non-finite moved too: its quotient is not a number, not absent.
    if (clockTravel != 0) {
        r.travelPerCycle = r.travelX / r.muscleCycles;
    }
    auto present = [](const TickRecord& record) {
        return record.index >= 0 ? std::optional<TickRecord>(record) : std::nullopt;
    };
    r.peakStrain = present(strain_);
    r.highest = present(highest_);
    r.lowest = present(lowest_);
    r.firstWallTouch = present(wallTouch_);
    if (firstNonFiniteTick_ >= 0) {
        r.firstNonFiniteTick = firstNonFiniteTick_;
    }
    return r;
}
