#pragma once

// Geometry helpers of the simulation: single-precision arguments, double-precision results.

#include <bit>
#include <cmath>
#include <cstdint>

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

// x / divisor. When the divisor is a power of two the quotient is taken as x times its
// reciprocal, which is exact too: both are the correctly rounded value of the same real number,
// and a multiplication costs a fraction of a division. Stiffness 1 (S + 1 = 2), points with
// 1, 2, 4 or 8 links and the friction 2 hit this case.
inline double Divide(double x, double divisor) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(divisor);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    if ((bits & 0xFFFFFFFFFFFFFull) == 0 && exponent >= 1 && exponent <= 2045) {
        // 2^(e - 1023) has the reciprocal 2^(1023 - e), a normal double for e in 1 .. 2045.
        const double reciprocal =
            std::bit_cast<double>(((2046 - exponent) << 52) | (bits & 0x8000000000000000ull));
        return x * reciprocal;
    }
    return x / divisor;
}
