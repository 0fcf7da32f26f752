#pragma once

// The animation's clock: it asks for one tick every 1/64 s on average while it runs. The ticks
// are scheduled against a monotonic clock, so the timer's own rounding does not accumulate; a
// tick that overran delays the next one, and the lost time is not made up in a burst.

#include <QElapsedTimer>
#include <QObject>

class QTimer;

class AnimationClock : public QObject {
    Q_OBJECT

  public:
    explicit AnimationClock(QObject* parent = nullptr);

    // Starts the cadence afresh: the first tick comes one period from now.
    void Start();
    // No further tick is asked for until the next Start.
    void Stop();
    bool IsRunning() const;

  signals:
    // Time for the next tick. The clock goes on after the handler returns, so a handler that
    // stops the clock ends the run.
    void ticked();

  private:
    void ScheduleNext();

    QTimer* timer_;
    QElapsedTimer elapsed_;
    qint64 nextTickNs_ = 0;
    bool running_ = false;
};
