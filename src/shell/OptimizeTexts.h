#pragma once

// The numbers of the optimiser's dialog as its lines write them: in the user's locale, two
// digits after the separator, never a minus zero.

#include "sim/LocomotionMetrics.h"

#include <QString>

QString ScoreText(double value);
// How far the centre of mass went in a run, and in how long.
QString RunMotionText(const LocomotionReport& run);
