/*
 * Paces the animation with a single-shot timer: each timeout emits ticked, then arms the timer for
 * the next deadline, kept in nanoseconds since the last Start. Pausing stops the timer, and
 * resuming is a fresh Start.
 */
#include "AnimationClock.h"

#include "scene/Defaults.h"

#include <QTimer>

namespace {

constexpr qint64 kTickPeriodNs = 1'000'000'000 / kTicksPerSecond;

} // namespace

AnimationClock::AnimationClock(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
        emit ticked();
        // Read after the signal, since a handler may have stopped or paused the clock.
        if (running_ && !paused_)
            ScheduleNext();
    });
}

void AnimationClock::Start() {
    running_ = true;
    paused_ = false;
    elapsed_.start();
    nextTickNs_ = 0;
    ScheduleNext();
}

void AnimationClock::Stop() {
    running_ = false;
    paused_ = false;
    timer_->stop();
}

bool AnimationClock::IsRunning() const {
    return running_;
}

void AnimationClock::Pause() {
    if (!running_ || paused_)
        return;
    paused_ = true;
    timer_->stop();
}

void AnimationClock::Resume() {
    if (!running_ || !paused_)
        return;
    Start();
}

bool AnimationClock::IsPaused() const {
    return paused_;
}

void AnimationClock::Step() {
    if (running_ && paused_)
        emit ticked();
}

void AnimationClock::ScheduleNext() {
    nextTickNs_ += kTickPeriodNs;
    const qint64 now = elapsed_.nsecsElapsed();
    if (nextTickNs_ < now)
        nextTickNs_ = now;
    // Rounded up so that the wait does not end before the deadline: 15,625,000 ns left gives 16
    // ms, a deadline already passed gives 0.
    const qint64 waitMs = (nextTickNs_ - now + 999'999) / 1'000'000;
    timer_->start(static_cast<int>(waitMs));
}
