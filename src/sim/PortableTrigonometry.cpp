#include "Trigonometry.h"

#include <cmath>

namespace {

// A value as the unevaluated sum hi + lo with |lo| <= half a unit in the last place of hi, about
// 106 bits. The error-free transformations below need round-to-nearest doubles with no fused
// multiply-add, which the build guarantees (-ffp-contract=off).
struct DoubleDouble {
    double hi;
    double lo;
};

DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split into two halves of 26 bits each, so that their products are exact.
DoubleDouble Split(double a) {
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = Split(a);
    const DoubleDouble y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    DoubleDouble r = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(r.hi, r.lo + t.lo);
}

DoubleDouble Negate(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble Divide(DoubleDouble a, double b) {
    const double q1 = a.hi / b;
    const DoubleDouble p = TwoProduct(q1, b);
    const DoubleDouble rest = Add(a, Negate(p));
    return QuickTwoSum(q1, rest.hi / b);
}

// pi / 2 as three doubles, about 160 bits: enough that x - k pi / 2 keeps over 100 bits even for
// the doubles below 2^20 that come closest to a multiple of pi / 2.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Quadrants beyond this are left to the C library.
constexpr double kMaxQuadrant = 1 << 20;

// The Taylor series of sin r (first = 1) or cos r (first = 0) for |r| <= pi / 4 + a little, to
// terms below 10^-33 of the sum.
DoubleDouble Series(DoubleDouble r, bool sine) {
    const DoubleDouble r2 = Multiply(r, r);
    DoubleDouble term = sine ? r : DoubleDouble{1.0, 0.0};
    DoubleDouble sum = term;
    int n = sine ? 1 : 0;
    for (int k = 0; k < 15; ++k) {
        term = Divide(Multiply(term, r2), -static_cast<double>((n + 1) * (n + 2)));
        n += 2;
        sum = Add(sum, term);
    }
    return sum;
}

// The wanted function of x, sine (cosine = false) or cosine.
double Evaluate(double x, bool cosine) {
    if (!std::isfinite(x)) {
        return x - x;
    }
    if (x == 0) {
        return cosine ? 1.0 : x;
    }
    const double quadrant = std::nearbyint(x * kTwoOverPi);
    if (std::fabs(quadrant) > kMaxQuadrant) {
        return cosine ? std::cos(x) : std::sin(x);
    }
    // r = x - k pi / 2, every product exact and the sum carried in double-double.
    DoubleDouble r{x, 0.0};
    r = Add(r, Negate(TwoProduct(quadrant, kHalfPi1)));
    r = Add(r, Negate(TwoProduct(quadrant, kHalfPi2)));
    r = Add(r, Negate(TwoProduct(quadrant, kHalfPi3)));
    // sin(r + k pi / 2) and cos(r + k pi / 2) by the quadrant k mod 4.
    const int k = (static_cast<int>(std::fmod(quadrant, 4.0)) + 4 + (cosine ? 1 : 0)) % 4;
    const DoubleDouble value = Series(r, k % 2 == 0);
    const double rounded = value.hi + value.lo;
    return k >= 2 ? -rounded : rounded;
}

} // namespace

double PortableSine(double x) {
    return Evaluate(x, false);
}

double PortableCosine(double x) {
    return Evaluate(x, true);
}
