/*
 * Runs a table of ranges through RoundAxisTicks and checks the widened ends, step and decimals,
 * including ranges with no width, reversed ends or a NaN.
 */
#include "view/AxisTicks.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RoundAxisTicks, WidensTheRangeToRoundSteps) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double low, high;
        // Asks for whole steps, so 0..1 expects a single step of 1 rather than fractions.
        bool whole;
        // Low, high, step and decimals in that order; -3.7..61.2 widens to -20..80, the nearest
        // multiples of 20 outside it.
        AxisTicks ticks;
    } rows[] = {
        {"generations 0..7", 0, 7, true, {0, 8, 2, 0}},
        {"generations 0..1", 0, 1, true, {0, 1, 1, 0}},
        {"generations 0..43", 0, 43, true, {0, 50, 10, 0}},
        {"a whole step stays 1 for a short count", 0, 3, true, {0, 3, 1, 0}},
        {"scores with a margin", -3.7, 61.2, false, {-20, 80, 20, 0}},
        {"small scores", 0.12, 0.47, false, {0.1, 0.5, 0.1, 1}},
        {"a half step", -1.2, 1.3, false, {-1.5, 1.5, 0.5, 1}},
        {"ends on ticks", 10, 20, false, {10, 20, 2, 0}},
        {"no width", 5, 5, false, {4, 6, 1, 0}},
        {"reversed", 7, 0, true, {0, 8, 2, 0}},
        {"not finite", kNaN, 1, false, {0, 1, 1, 0}},
    };
    for (const auto& row : rows) {
        const AxisTicks t = RoundAxisTicks(row.low, row.high, 5, row.whole);
        // A step such as 0.1 has no exact binary value, so the doubles are compared within a
        // tolerance.
        EXPECT_NEAR(t.low, row.ticks.low, 1e-12) << row.name;
        EXPECT_NEAR(t.high, row.ticks.high, 1e-12) << row.name;
        EXPECT_NEAR(t.step, row.ticks.step, 1e-12) << row.name;
        EXPECT_EQ(t.decimals, row.ticks.decimals) << row.name;
    }
}

} // namespace
