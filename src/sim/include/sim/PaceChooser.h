#pragma once

// Chooses, tick by tick, whether the tick runs on the calling thread alone or on the team of
// threads. A team is faster on an idle machine, but when other programs keep the cores busy its
// members wait for each other and it can fall behind a single thread. The chooser keeps the
// faster of the two by what they recently cost: it runs the preferred one and now and then one
// tick of the other, and switches when that one is clearly cheaper. A probe that loses doubles
// the time to the next one, so a choice that stays worse costs little.

#include <algorithm>

class PaceChooser {
  public:
    // Ticks between probes, at first and at most.
    static constexpr int kFirstInterval = 16;
    static constexpr int kLongestInterval = 1024;
    // The other choice must be this much cheaper to be taken.
    static constexpr double kMargin = 0.97;

    // Whether the next tick runs on the team.
    bool UseTeam() const { return countdown_ == 0 ? !preferTeam_ : preferTeam_; }

    // How long the tick just run took per unit of work (any unit, the same every time), on the
    // choice UseTeam() gave for it.
    void Record(double cost) {
        const bool team = UseTeam();
        double& mean = cost_[team ? 1 : 0];
        mean = known_[team ? 1 : 0] ? 0.75 * mean + 0.25 * cost : cost;
        known_[team ? 1 : 0] = true;
        if (countdown_ > 0) {
            --countdown_;
            return;
        }
        // A probe of the other choice.
        const double preferred = cost_[preferTeam_ ? 1 : 0];
        if (!known_[preferTeam_ ? 1 : 0] || mean < preferred * kMargin) {
            preferTeam_ = team;
            interval_ = kFirstInterval;
        } else {
            interval_ = std::min(2 * interval_, kLongestInterval);
        }
        countdown_ = interval_;
    }

    bool PrefersTeam() const { return preferTeam_; }

  private:
    bool preferTeam_ = true;
    int interval_ = kFirstInterval;
    int countdown_ = kFirstInterval;
    double cost_[2] = {0, 0};
    bool known_[2] = {false, false};
};
