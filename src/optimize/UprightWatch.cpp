/*
 * Judges whether a body has turned over by the two points farthest apart when play begins. The
 * constructor stores that pair and the vector between them, and Upright compares the pair's
 * present vector with it.
 */
#include "UprightWatch.h"

UprightWatch::UprightWatch(const SimulationState& atPlay) {
    // Every pair once: a few thousand points cost milliseconds, once a run.
    double farthest = 0;
    const int last = atPlay.Points.upper();
    for (int i = 0; i <= last; ++i) {
        const ScenePoint& a = atPlay.Points[i];
        for (int j = i + 1; j <= last; ++j) {
            const ScenePoint& b = atPlay.Points[j];
            const double dx = static_cast<double>(b.PosX) - a.PosX;
            const double dy = static_cast<double>(b.PosY) - a.PosY;
            const double squared = dx * dx + dy * dy;
            if (squared > farthest) { // ties keep the first pair; not-a-number never wins
                farthest = squared;
                first_ = i;
                second_ = j;
                dx_ = dx;
                dy_ = dy;
            }
        }
    }
}

bool UprightWatch::Upright(const SimulationState& sim) const {
    // Without a stored pair, or once its index is out of range, the body counts as upright.
    // Checking second_ is enough, being the larger index.
    if (first_ < 0 || second_ > sim.Points.upper()) {
        return true;
    }
    const ScenePoint& a = sim.Points[first_];
    const ScenePoint& b = sim.Points[second_];
    const double dx = static_cast<double>(b.PosX) - a.PosX;
    const double dy = static_cast<double>(b.PosY) - a.PosY;
    // A negative dot product means a turn of more than 90 degrees: from (3, 4), (-4, 3) gives 0
    // and is upright, (-3, 1) gives -5 and is not. The negated test keeps not-a-number upright.
    return !(dx * dx_ + dy * dy_ < 0);
}
