#pragma once

// The muscles' effort over a run: the sum over ticks and muscles of how far each muscle's
// target length moved since the tick before, from Play on. A muscle that swings wide and often
// pulls and pushes its ends through more length, which is what driving it costs; a run's peak
// strain says instead how close a link came to tearing, which is no measure of the drive. The
// target lengths are seen once a tick, as the tick leaves them.

#include "scene/Scene.h"

#include <cmath>
#include <vector>

class MuscleEffort {
  public:
    explicit MuscleEffort(const SimulationState& atPlay) {
        for (int l = 0; l <= atPlay.Links.upper(); ++l) {
            if (atPlay.Links[l].IsMuscle != kFalse) {
                muscles_.push_back(l);
                last_.push_back(atPlay.Links[l].TargetLength);
            }
        }
    }

    void AfterTick(const SimulationState& sim) {
        for (std::size_t k = 0; k < muscles_.size(); ++k) {
            if (muscles_[k] > sim.Links.upper()) {
                continue;
            }
            const double now = sim.Links[muscles_[k]].TargetLength;
            total_ += std::fabs(now - last_[k]);
            last_[k] = now;
        }
    }

    double Total() const { return total_; }

  private:
    std::vector<int> muscles_;
    std::vector<double> last_;
    double total_ = 0;
};
