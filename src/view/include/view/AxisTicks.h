#pragma once

// The ticks of a chart's axis: the range widened to whole steps and a step of 1, 2 or 5 times a
// power of ten, so that every label reads as a round number ("0 5 10 15", "-2,5 0 2,5").

struct AxisTicks {
    double low = 0;   // the first tick, at or below the lowest value
    double high = 1;  // the last tick, at or above the highest value
    double step = 1;  // between two ticks
    int decimals = 0; // the digits after the separator a label needs
};

// Ticks for values from `low` to `high` in at most `intervals` steps (at least 1). With `whole`
// the step is at least 1, for counts such as generations. A range without width is widened to
// one step around its value; values that are not finite give 0 to 1.
AxisTicks RoundAxisTicks(double low, double high, int intervals, bool whole);
