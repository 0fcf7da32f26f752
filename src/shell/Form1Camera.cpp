// Zoom and pan of the scene view, and the choice of the track: Ctrl+wheel zooms about the
// pointer, the middle button or a drag with Space held pans, Вид → Масштаб 100% returns to the
// arena's view. On the long track the view follows the centre of mass while the mechanism
// plays. The view maps the pointer through the same camera it draws with, so every click, hover
// and band of the editor lands on what it shows.

#include "Form1.h"
#include "app/Document.h"
#include "app/Player.h"
#include "widgets/SurfaceWidget.h"

#include "view/AnimationFrame.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QWheelEvent>

#include <cmath>

namespace {

// Four wheel notches double the zoom, so that 2×, 4× and 8× are reached exactly.
constexpr double kNotchesPerDoubling = 4;
// The window's track, kept between runs of the program in its settings
// ($XDG_CONFIG_HOME/brusvit/window.conf), not in the project.
const char* const kTrackSetting = "view/track";

QSettings WindowSettings() {
    return QSettings(QStringLiteral("brusvit"), QStringLiteral("window"));
}

} // namespace

void Form1::BuildCameraItems(QMenu* view) {
    view->addSeparator();
    actZoomReset_ = view->addAction(QStringLiteral("Масштаб 100%"));
    actZoomReset_->setObjectName(QStringLiteral("mnuZoomReset"));
    actZoomReset_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    actZoomReset_->setToolTip(
        QStringLiteral("Вся арена, как без масштаба (Ctrl+колесо увеличивает, средняя кнопка "
                       "или Пробел с перетаскиванием сдвигают вид)"));
    actTrackLong_ = view->addAction(QStringLiteral("Длинная дорожка"));
    actTrackLong_->setObjectName(QStringLiteral("mnuTrackLong"));
    actTrackLong_->setCheckable(true);
    actTrackLong_->setToolTip(QStringLiteral(
        "Анимация на длинной дорожке: пол без края до стены на 10000 ед., вид следует за "
        "центром масс, отметки на полу через 10 ед."));
    track_ = WindowSettings().value(kTrackSetting).toString() == QStringLiteral("long")
                 ? TrackShape::Long
                 : TrackShape::Arena;
    actTrackLong_->setChecked(track_ == TrackShape::Long);
    player_->SetTrack(track_);
    QObject::connect(actZoomReset_, &QAction::triggered, this, [this] { SetCamera(Camera{}); });
    QObject::connect(actTrackLong_, &QAction::toggled, this, &Form1::TrackChosen);
    // The track is the animation's: it changes in the editor only.
    QObject::connect(view, &QMenu::aboutToShow, this,
                     [this] { actTrackLong_->setEnabled(scene().Editing == kTrue); });
}

void Form1::TrackChosen(bool longTrack) {
    track_ = longTrack ? TrackShape::Long : TrackShape::Arena;
    player_->SetTrack(track_);
    SetCamera(camera_); // back onto the arena from far along the long track
    WindowSettings().setValue(kTrackSetting,
                              longTrack ? QStringLiteral("long") : QStringLiteral("arena"));
}

void Form1::SetCamera(const Camera& wanted) {
    // The view never leaves the track: a pan stops at its edges, and zooming out to 1× on the
    // arena shows all of it.
    const Camera camera = KeptOnTrack(wanted, track_);
    if (camera == camera_)
        return;
    camera_ = camera;
    Redraw();
}

FrameView Form1::PlayView() {
    // A paused frame drawn again shows the same state, so following it again changes nothing.
    const FrameView view = NextFrameView(FrameView{camera_, track_}, scene());
    camera_ = view.camera;
    return view;
}

void Form1::PlayStarted() {
    cameraAtPlay_ = camera_;
}

void Form1::PlayStopped() {
    // The design stands where it was drawn before Play; a view that followed the run away from
    // it comes back.
    if (track_ == TrackShape::Long)
        camera_ = cameraAtPlay_;
}

bool Form1::CameraEvent(QObject* watched, QEvent* event) {
    if (document_->IsReading())
        return false; // no input reaches the window then (PlayKeyPressed)
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Space held down turns a left drag on the view into a pan. Over the view in the editor
        // the key is the pan's alone, so that it types nothing into the text box that has the
        // focus; during animation it goes on to pause (PlayKeyPressed).
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != this || key->key() != Qt::Key_Space)
            return false;
        if (!key->isAutoRepeat())
            spaceHeld_ = event->type() == QEvent::KeyPress;
        return event->type() == QEvent::KeyPress && scene().Editing == kTrue &&
               picWidget_->underMouse() && (key->modifiers() & ~Qt::KeypadModifier) == 0;
    }
    case QEvent::WindowDeactivate:
        if (watched == this)
            spaceHeld_ = false;
        return false;
    default:
        break;
    }
    if (watched != picWidget_)
        return false;
    const auto inside = [&] {
        const QPointF at = event->type() == QEvent::Wheel
                               ? static_cast<QWheelEvent*>(event)->position()
                               : static_cast<QMouseEvent*>(event)->position();
        const QPointF p = at - QPointF(picWidget_->contentsRect().topLeft());
        return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    };
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return true;
        // In notches from 1×, rounded to a whole notch when within a hair of one.
        double notches = std::log2(camera_.zoom) * kNotchesPerDoubling + delta / 120.0;
        if (std::abs(notches - std::round(notches)) < 1e-6)
            notches = std::round(notches);
        const QPoint at = inside();
        SetCamera(ZoomedAbout(camera_, std::exp2(notches / kNotchesPerDoubling), at.x(), at.y()));
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool pans = mouse->button() == Qt::MiddleButton ||
                          (mouse->button() == Qt::LeftButton && spaceHeld_);
        if (!pans || panFrom_)
            return panFrom_.has_value();
        panButton_ = mouse->button();
        panFrom_ = inside();
        return true;
    }
    case QEvent::MouseMove: {
        if (!panFrom_)
            return false;
        const QPoint at = inside();
        const QPoint moved = at - *panFrom_;
        panFrom_ = at;
        SetCamera(Panned(camera_, moved.x(), moved.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!panFrom_)
            return false;
        if (static_cast<QMouseEvent*>(event)->button() == panButton_)
            panFrom_.reset();
        return true;
    }
    default:
        return false;
    }
}
