#pragma once

// The front of a search of score against effort, as points of a scatter chart: effort across,
// score up. A click on a point says which front point it is, so that the dialog can preview and
// apply that timing.

#include "optimize/TimingOptimizer.h"

#include <QChartView>

#include <vector>

class QScatterSeries;
class QValueAxis;

class OptimizeFrontChart : public QChartView {
    Q_OBJECT

  public:
    explicit OptimizeFrontChart(QWidget* parent = nullptr);

    // Shows `front` (FrontPoint order); an empty front clears the chart.
    void SetFront(const std::vector<FrontPoint>& front);

    QScatterSeries* Points() const { return points_; }

  signals:
    // The index in the front of the point clicked.
    void pointChosen(int index);

  private:
    void Clicked(const QPointF& at);

    QScatterSeries* points_ = nullptr;
    QValueAxis* effortAxis_ = nullptr;
    QValueAxis* scoreAxis_ = nullptr;
};
