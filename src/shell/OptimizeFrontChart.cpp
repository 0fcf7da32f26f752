/*
 * Draws a front as scatter points and turns a click into the index of a front point. SetFront
 * appends the points in the order of the vector, so a point's place in the series is its index in
 * the front. Clicked relies on that when it emits pointChosen.
 */
#include "OptimizeFrontChart.h"

#include "ChartAxis.h"

#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

OptimizeFrontChart::OptimizeFrontChart(QWidget* parent) : QChartView(parent) {
    points_ = new QScatterSeries;
    points_->setName(QStringLiteral("фронт"));
    points_->setMarkerSize(8);
    auto* chart = new QChart;
    chart->addSeries(points_);
    effortAxis_ = new QValueAxis;
    effortAxis_->setTitleText(QStringLiteral("усилие мышц"));
    scoreAxis_ = new QValueAxis;
    scoreAxis_->setTitleText(QStringLiteral("результат"));
    chart->addAxis(effortAxis_, Qt::AlignBottom);
    chart->addAxis(scoreAxis_, Qt::AlignLeft);
    points_->attachAxis(effortAxis_);
    points_->attachAxis(scoreAxis_);
    setChart(chart);
    connect(points_, &QScatterSeries::clicked, this, &OptimizeFrontChart::Clicked);
}

void OptimizeFrontChart::SetFront(const std::vector<FrontPoint>& front) {
    points_->clear();
    // Only the points go; the axes keep their last ranges until a front with points arrives.
    if (front.empty()) {
        return;
    }
    // The bounds start from the first point, not from zero, so a front far from zero still fills
    // the chart.
    double lowEffort = front.front().effort, highEffort = lowEffort;
    double lowScore = front.front().score, highScore = lowScore;
    for (const FrontPoint& p : front) {
        points_->append(p.effort, p.score);
        lowEffort = std::min(lowEffort, p.effort);
        highEffort = std::max(highEffort, p.effort);
        lowScore = std::min(lowScore, p.score);
        highScore = std::max(highScore, p.score);
    }
    // Efforts from 100 to 300 get a margin of 10 and ask for 90 to 310. A single point has no
    // spread and gets 1 on each side, so the range is never empty.
    const auto margin = [](double low, double high) { return std::max(1.0, (high - low) * 0.05); };
    SetRoundRange(effortAxis_, lowEffort - margin(lowEffort, highEffort),
                  highEffort + margin(lowEffort, highEffort), false);
    SetRoundRange(scoreAxis_, lowScore - margin(lowScore, highScore),
                  highScore + margin(lowScore, highScore), false);
}

// The series reports the point it hit in chart values; the nearest point is the one clicked.
void OptimizeFrontChart::Clicked(const QPointF& at) {
    int nearest = -1;
    double distance = 0;
    for (int i = 0; i < points_->count(); ++i) {
        const QPointF p = points_->at(i);
        const double d = std::hypot(p.x() - at.x(), p.y() - at.y());
        // The strict comparison lets the earlier of two equally near points win. An empty series
        // leaves nearest at -1, and no signal is sent.
        if (nearest < 0 || d < distance) {
            nearest = i;
            distance = d;
        }
    }
    if (nearest >= 0) {
        emit pointChosen(nearest);
    }
}
