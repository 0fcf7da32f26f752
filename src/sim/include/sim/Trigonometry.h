#pragma once

// The sine and cosine of the simulation and of the pictures drawn from it. A desktop build takes
// the C library's, as it always has. A build on another C library (WebAssembly's) defines
// BRUSVIT_PORTABLE_TRIG and takes the portable forms below instead: written in plain double
// arithmetic, they give the same bits on every machine, and they round correctly but for cases
// far rarer than a single's rounding hides, so every single the callers keep (a muscle's target
// length, a point of the arena's arc or of the muscle panel's wave) comes out as it does with the
// desktop's C library. The unit tests check that over the angles a run takes.

#include <cmath>

// sin x and cos x, the exact value rounded to the nearest double in all but extremely rare cases.
// Arguments beyond about 10^6 in magnitude, which no clock of a run reaches, take the C library's.
double PortableSine(double x);
double PortableCosine(double x);

inline double Sine(double x) {
#if defined(BRUSVIT_PORTABLE_TRIG)
    return PortableSine(x);
#else
    return std::sin(x);
#endif
}

inline double Cosine(double x) {
#if defined(BRUSVIT_PORTABLE_TRIG)
    return PortableCosine(x);
#else
    return std::cos(x);
#endif
}
