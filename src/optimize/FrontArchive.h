#pragma once

// The front of a search of two objectives, score (larger better) and effort (smaller better),
// kept across generations: every candidate offered that no kept one beats joins it, and those
// it beats leave. Exact repeats of a kept pair stay out. The order is fixed by the values (the
// highest score first, then the least effort, then the vector), so the same offers in any
// order make the same front.

#include "optimize/TimingOptimizer.h"

#include <vector>

class FrontArchive {
  public:
    void Offer(const std::vector<double>& x, double score, double effort);
    const std::vector<FrontPoint>& Points() const { return points_; }

  private:
    std::vector<FrontPoint> points_;
};

// Whether `a` is at least as good as `b` on both objectives and better on one.
bool Dominates(const FrontPoint& a, const FrontPoint& b);
