#pragma once

// Geometry helpers of the simulation: single-precision arguments, double-precision results.

#include <cmath>

// sqrt((x2 - x1)^2 + (y2 - y1)^2), the differences and squares taken in double. Inline because
// the link relaxation calls it once per link and sub-step.
inline double Distance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// radius * cos(angle) and radius * sin(angle), in double.
double PolarX(float angle, float radius);
double PolarY(float angle, float radius);
