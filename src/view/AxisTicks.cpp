#include "AxisTicks.h"

#include <algorithm>
#include <cmath>

namespace {

// 1, 2 or 5 times a power of ten, the smallest of them not below `raw` (> 0).
double RoundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / power;
    // A little slack, so that a quotient such as 2.0000000000000004 stays a step of 2.
    for (const double nice : {1.0, 2.0, 5.0}) {
        if (mantissa <= nice * (1 + 1e-9)) {
            return nice * power;
        }
    }
    return 10 * power;
}

} // namespace

AxisTicks RoundAxisTicks(double low, double high, int intervals, bool whole) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return {};
    }
    if (high < low) {
        std::swap(low, high);
    }
    intervals = std::max(1, intervals);
    double step = high > low ? RoundStep((high - low) / intervals)
                             : RoundStep(std::max(std::fabs(low), 1.0) / intervals);
    if (whole) {
        step = std::max(step, 1.0);
    }
    AxisTicks ticks;
    ticks.step = step;
    // The slack keeps a value that lies on a tick, up to rounding, from adding a step.
    ticks.low = std::floor(low / step + 1e-9) * step;
    ticks.high = std::ceil(high / step - 1e-9) * step;
    if (ticks.high <= ticks.low) {
        ticks.low -= step;
        ticks.high += step;
    }
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    return ticks;
}
