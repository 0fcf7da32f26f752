#pragma once

// The optimiser's charts set their axes through this: a range widened to round ticks (see
// view/AxisTicks.h), ticks anchored on them, and labels with the digits those ticks need.

class QValueAxis;

// Shows `low` to `high` on `axis` in at most five round steps; `whole` for counts, whose
// labels are whole numbers.
void SetRoundRange(QValueAxis* axis, double low, double high, bool whole);
