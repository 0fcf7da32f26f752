/*
 * Derives an axis's range, tick anchor, interval and label digits from one RoundAxisTicks result,
 * so they agree; two decimals give "%.2f".
 */
#include "ChartAxis.h"

#include "view/AxisTicks.h"

#include <QValueAxis>

void SetRoundRange(QValueAxis* axis, double low, double high, bool whole) {
    const AxisTicks ticks = RoundAxisTicks(low, high, 5, whole);
    axis->setRange(ticks.low, ticks.high);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(ticks.low);
    axis->setTickInterval(ticks.step);
    axis->setLabelFormat(whole ? QStringLiteral("%d")
                               : QStringLiteral("%.%1f").arg(ticks.decimals));
}
