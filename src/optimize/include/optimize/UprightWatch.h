#pragma once

// Whether a body has turned over since Play: the line through the two points that were
// farthest apart at Play has turned by more than a right angle, either way. A walker that
// tumbles forward can travel as far as one that walks, and a search that is to find walking
// ends such a run there (TimingRunSettings::upright) and scores it as far as it got.
//
// The state is seen once a tick and a body turns by far less than a right angle in one, so the
// angle between the line now and at Play is its turn: more than 90 degrees exactly when the
// two directions' dot product is negative.

#include "scene/Scene.h"

class UprightWatch {
  public:
    explicit UprightWatch(const SimulationState& atPlay);

    // False once the line has turned by more than 90 degrees; always true for a body without
    // two distinct points, and for a state whose points are not finite numbers.
    bool Upright(const SimulationState& sim) const;

    int First() const { return first_; }
    int Second() const { return second_; }

  private:
    int first_ = -1;
    int second_ = -1;
    double dx_ = 0; // second minus first at Play
    double dy_ = 0;
};
