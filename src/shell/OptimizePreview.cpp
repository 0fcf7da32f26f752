#include "OptimizePreview.h"

#include "OptimizeTexts.h"

#include "app/AnimationClock.h"

#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The scene view shown at half its size, which leaves the chart room beside it.
constexpr int kPreviewWidth = kSceneViewPixelWidth / 2;
constexpr int kPreviewHeight = kSceneViewPixelHeight / 2;

} // namespace

struct OptimizePreview::Replay {
    CandidateRun run;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface(); // drawn with the frame, not shown
    PolygonPixels polygonScreen;
    // On the long track the camera follows the run from the arena's view, as the window's does.
    FrameView view;

    Replay(const Scene& base, const TimingRunSettings& settings, const std::vector<int>& muscles,
           std::span<const double> x)
        : run(base, settings, muscles, x), view{Camera{}, settings.track} {}
};

OptimizePreview::OptimizePreview(QWidget* parent) : QWidget(parent) {
    view_ = new QLabel(this);
    view_->setObjectName(QStringLiteral("OptimizePreviewView"));
    view_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    view_->setFixedSize(kPreviewWidth + 2 * view_->frameWidth(),
                        kPreviewHeight + 2 * view_->frameWidth());
    view_->setAlignment(Qt::AlignCenter);
    // One line below the picture. It is as wide as a line of a running replay with long numbers
    // can be, so that the panel keeps its width while the numbers change.
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("OptimizePreviewInfo"));
    info_->setWordWrap(false);
    LocomotionReport wide;
    wide.travelX = -8888.88;
    wide.travelY = -888.88;
    wide.ticks = 888 * kTicksPerSecond;
    const QString longest = QStringLiteral("Идёт просмотр. %1").arg(RunMotionText(wide));
    info_->setMinimumWidth(
        std::max(view_->width(), info_->fontMetrics().horizontalAdvance(longest)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 0, Qt::AlignLeft);
    layout->addWidget(info_);
    layout->addStretch();
    hide();
    clock_ = new AnimationClock(this);
    connect(clock_, &AnimationClock::ticked, this, &OptimizePreview::Tick);
}

OptimizePreview::~OptimizePreview() {
    Stop();
}

bool OptimizePreview::Start(const Scene& base, const TimingRunSettings& settings,
                            const std::vector<int>& muscles, std::span<const double> x) {
    Stop();
    replay_ = std::make_unique<Replay>(base, settings, muscles, x);
    show();
    if (!replay_->run.Started()) {
        view_->clear();
        info_->setText(QStringLiteral("Просмотр невозможен: в проекте нечему двигаться."));
        return false;
    }
    ShowFrame(); // the state at Play
    clock_->Start();
    return true;
}

void OptimizePreview::Stop() {
    clock_->Stop();
}

void OptimizePreview::StopAndSay() {
    Stop();
    if (replay_)
        info_->setText(QStringLiteral("Просмотр остановлен. %1")
                           .arg(RunMotionText(replay_->run.Result().report)));
}

bool OptimizePreview::Replaying() const {
    return clock_->IsRunning();
}

double OptimizePreview::Score() const {
    return replay_ ? replay_->run.Result().score : std::numeric_limits<double>::quiet_NaN();
}

void OptimizePreview::Tick() {
    if (!replay_ || !replay_->run.GoesOn()) {
        Stop();
        emit ended();
        return;
    }
    replay_->run.Tick();
    ShowFrame();
    if (replay_->run.GoesOn())
        return;
    // Where the scorer ended the run: the picture holds this frame.
    Stop();
    const LocomotionReport run = replay_->run.Result().report;
    const QString reason = run.firstNonFiniteTick ? QStringLiteral(", когда расчёт разошёлся")
                           : run.firstWallTouch ? QStringLiteral(" у стенки")
                                                : QString();
    info_->setText(QStringLiteral("Просмотр окончен%1. %2").arg(reason, RunMotionText(run)));
    emit ended();
}

void OptimizePreview::ShowFrame() {
    Replay& replay = *replay_;
    replay.view = NextFrameView(replay.view, replay.run.scene());
    DrawAnimationFrame(replay.run.scene(), replay.pic, replay.grafik, replay.polygonScreen,
                       replay.view);
    replay.pic.Refresh();
    // The image wraps the surface's pixels only until it is scaled into a copy.
    const QImage frame(reinterpret_cast<const uchar*>(replay.pic.ScreenPixels()),
                       replay.pic.PixelWidth(), replay.pic.PixelHeight(),
                       replay.pic.PixelWidth() * 4, QImage::Format_RGB32);
    view_->setPixmap(QPixmap::fromImage(frame.scaled(
        kPreviewWidth, kPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    info_->setText(
        QStringLiteral("Идёт просмотр. %1").arg(RunMotionText(replay.run.Result().report)));
}
