/*
 * Widens each angle to double before the cosine or sine.
 */
#include "Geometry.h"

double PolarX(float angle, float radius) {
    return radius * std::cos(static_cast<double>(angle));
}

double PolarY(float angle, float radius) {
    return radius * std::sin(static_cast<double>(angle));
}
