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

    // Starts the cadence afresh, not paused: the first tick comes one period from now.
    void Start();
    // No further tick is asked for until the next Start; a pause ends too.
    void Stop();
    // Whether the clock is started, paused or not.
    bool IsRunning() const;

    // While started: Pause holds the ticks back, Resume starts the cadence afresh from now, so
    // the time spent paused is not made up in a burst.
    void Pause();
    void Resume();
    bool IsPaused() const;
    // While paused: asks for exactly one tick at once.
    void Step();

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
    bool paused_ = false;
};
