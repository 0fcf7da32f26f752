/*
 * Converts an angle and a radius to x and y offsets, widening the angle to double first.
 */
#include "Geometry.h"
#include "Trigonometry.h"

double PolarX(float angle, float radius) {
    return radius * Cosine(static_cast<double>(angle));
}

double PolarY(float angle, float radius) {
    return radius * Sine(static_cast<double>(angle));
}
