#include "Player.h"
#include "AnimationClock.h"

#include "base/WorkerPool.h"
#include "scene/NumberText.h"
#include "scene/PlaySwitch.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <cmath>

namespace {

// The status line is shown anew after this many ticks, a few times a second.
constexpr int kTicksPerMotionText = 16;

} // namespace

Player::Player(Scene& scene, std::function<int()> subStepSetting, QObject* parent)
    : QObject(parent), scene_(scene), subStepSetting_(std::move(subStepSetting)),
      clock_(new AnimationClock(this)), engine_(std::make_unique<TickEngine>(HardwareThreads())) {
    QObject::connect(clock_, &AnimationClock::ticked, this, &Player::Tick);
}

Player::~Player() {
    clock_->Stop();
}

bool Player::Play(float stiffnessText) {
    if (!StartAnimation(scene_, random_, stiffnessText))
        return false;
    playedTrack_ = track_;
    motion_.emplace(scene_.sim, playedTrack_);
    shownCentreX_ = motion_->Report().startCentreX;
    shownTick_ = 0;
    emit motionChanged(MotionText());
    clock_->Start();
    emit stateChanged();
    return true;
}

void Player::Stop() {
    StopAnimation(scene_);
    clock_->Stop();
    // The engine's arrays, about as large as the design's links again, go with the run: the
    // editor has no use for them, and the next Play builds them afresh from what it plays.
    engine_ = std::make_unique<TickEngine>(HardwareThreads());
    motion_.reset();
    emit motionChanged(QString());
    emit stateChanged();
}

void Player::StopClock() {
    clock_->Stop();
}

void Player::TogglePause() {
    if (scene_.Editing == kTrue)
        return;
    if (clock_->IsPaused())
        clock_->Resume();
    else
        clock_->Pause();
    emit stateChanged();
}

void Player::Step() {
    clock_->Step();
}

bool Player::IsRunning() const {
    return clock_->IsRunning();
}

bool Player::IsPaused() const {
    return clock_->IsPaused();
}

void Player::Tick() {
    if (scene_.Editing == kTrue)
        return;
    TickInput input = TickInputOf(scene_, subStepSetting_());
    input.Track = playedTrack_;
    engine_->Run(scene_.sim, input);
    if (motion_) {
        motion_->AfterTick(scene_.sim);
        // While paused every single tick shows.
        if (motion_->Ticks() - shownTick_ >= kTicksPerMotionText || clock_->IsPaused())
            emit motionChanged(MotionText());
    }
    emit ticked();
}

QString Player::MotionText() {
    const LocomotionReport report = motion_->Report();
    const auto number = [this](double value) {
        if (!std::isfinite(value))
            return QStringLiteral("—");
        // A small backward drift rounds to "-0.0", which reads as a direction; it is no move.
        QString text = QString::fromStdString(
            WithoutNegativeZero(QString::number(value, 'f', 1).toStdString()));
        return text.replace(QLatin1Char('.'), QLatin1Char(separator_));
    };
    const int ticks = report.ticks - shownTick_;
    const double speed =
        ticks > 0 ? (report.endCentreX - shownCentreX_) * kTicksPerSecond / ticks : 0.0;
    if (ticks > 0) {
        shownCentreX_ = report.endCentreX;
        shownTick_ = report.ticks;
    }
    QString text = QStringLiteral("Пройдено: %1 ед.    Скорость: %2 ед./с")
                       .arg(number(report.ticks > 0 ? report.travelX : 0.0), number(speed));
    if (playedTrack_ == TrackShape::Long)
        text += QStringLiteral("    На дорожке: %1 ед.").arg(number(report.endCentreX));
    return text;
}
