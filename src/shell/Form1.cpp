#include "Form1.h"
#include "AnimationClock.h"
#include "Icons.h"
#include "ParameterPanel.h"
#include "SurfaceWidget.h"
#include "Twips.h"

#include "project/Recovery.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/EditorView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

// The user's decimal separator; '.' when the locale's is not a single ASCII character.
char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

} // namespace

Form1::Form1(FileChooser& fileChooser, MessageSink& messages, Beeper& beeper,
             const RegistryReader& registry, ProcessLauncher& launcher, QWidget* parent)
    : QMainWindow(parent), fileChooser_(fileChooser), messages_(messages), beeper_(beeper),
      registry_(registry), launcher_(launcher), pic_(MakeSceneViewSurface()),
      grafik_(MakeMusclePanelSurface()), marks_(InitialModeMarks()),
      separator_(SystemDecimalSeparator()) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(kProgramCaption));
    setWindowIcon(ProgramIcon());
    customPointer_ = ScenePointerCursor();
    clock_ = new AnimationClock(this);
    panel_ = new ParameterPanel(this);
    panel_->SetDecimalSeparator(separator_);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    BuildControls(central);
    BuildMenus();
    BuildToolbar(central);
    ConnectControls();
    qApp->installEventFilter(this);
    LoadSequence();

    recovery_ = std::make_unique<RecoverySession>();
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setSingleShot(true);
    QObject::connect(recoveryTimer_, &QTimer::timeout, this, &Form1::WriteRecoveryFile);

    adjustSize();
    move(TwipsPoint(60, 630));
}

Form1::~Form1() {
    clock_->Stop();
    // The views hold the surfaces, which are members: they go first, before the members do.
    delete takeCentralWidget();
}

void Form1::LoadSequence() {
    scene_.display = DisplaySettings{};
    StartupRoutine();
}

void Form1::StartupRoutine() {
    picWidget_->show();
    RunStartup(scene_, panel_->StartupValues());
    clock_->Stop();
    SetFileCommandsEnabled(true);
    Red->setText(QStringLiteral("Play"));
    ToolbarButton(5)->setChecked(true);
    ToolbarButton(6)->setChecked(false);
    Draw();
    Red->show();
    Start->hide();
}

void Form1::Draw() {
    ::Draw(scene_, pic_, grafik_, polygonScreen_);
}

void Form1::SetDecimalSeparator(char separator) {
    separator_ = separator;
    panel_->SetDecimalSeparator(separator);
}

void Form1::SetFileCommandsEnabled(bool enabled) {
    for (QAction* item : {actNew_, actLoad_, actSave_, actSaveAs_, actExport_})
        item->setEnabled(enabled);
    for (int index : {1, 2, 3, 5, 6, 8})
        ToolbarButton(index)->setEnabled(enabled);
    // Pause and the single tick belong to the animation.
    for (int index : {10, 11})
        ToolbarButton(index)->setEnabled(!enabled);
}

void Form1::RedClick() {
    Draw();
    if (scene_.SceneReady != kTrue)
        return;
    if (scene_.Editing != kTrue) {
        StopAnimation(scene_);
        clock_->Stop();
        motion_.reset();
        ShowMotion();
        SetFileCommandsEnabled(true);
        ShowPlayState();
        Red->setText(QStringLiteral("Play"));
        Draw();
        UpdateUndoItems();
        return;
    }
    if (!StartAnimation(scene_, random_, panel_->StiffnessText()))
        return;
    motion_.emplace(scene_.sim);
    shownCentreX_ = motion_->Report().startCentreX;
    shownTick_ = 0;
    ShowMotion();
    clock_->Start();
    SetFileCommandsEnabled(false);
    ShowPlayState();
    UpdateUndoItems();
    Red->setText(QStringLiteral("Редактор"));
    picWidget_->setCursor(customPointer_);
}

void Form1::TogglePause() {
    if (scene_.Editing == kTrue)
        return;
    if (clock_->IsPaused())
        clock_->Resume();
    else
        clock_->Pause();
    ShowPlayState();
}

void Form1::StepOnce() {
    clock_->Step();
}

void Form1::ShowPlayState() {
    const bool paused = clock_->IsPaused();
    if (scene_.Editing == kTrue)
        Label6->setText(QStringLiteral("Режим Редактора"));
    else
        Label6->setText(paused ? QStringLiteral("Пауза") : QStringLiteral("Режим Анимации"));
    ToolbarButton(10)->setChecked(paused);
}

void Form1::Redraw() {
    if (scene_.Editing == kTrue) {
        Draw();
        return;
    }
    DrawAnimationFrame(scene_, pic_, grafik_, polygonScreen_);
    pic_.Refresh();
    grafik_.Refresh();
}

bool Form1::PlayKeyPressed(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    if (loading_) {
        // While a file is read the window shows and repaints but takes no input, so nothing
        // changes the design before the new one is in place.
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A text box keeps undo and redo for itself while it has typing to undo; otherwise the
    // keys reach the design's history, also from a box that has the focus.
    const QKeySequence pressed(key->keyCombination());
    for (QAction* item : {actUndo_, actRedo_}) {
        if (!item->shortcuts().contains(pressed))
            continue;
        const auto* box = qobject_cast<QLineEdit*>(widget);
        if (box == nullptr)
            return false; // the shortcut has had its turn already
        const bool boxCanTakeIt = !box->isReadOnly() && (item == actUndo_ ? box->isUndoAvailable()
                                                                          : box->isRedoAvailable());
        if (boxCanTakeIt)
            return false;
        if (item->isEnabled())
            item->trigger();
        return true;
    }
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // F5 as a click on the play switch, wherever the focus is. Not a shortcut of the button:
    // setting the button's text would reset that.
    if (key->key() == Qt::Key_F5) {
        if (!key->isAutoRepeat() && Red->isVisible() && Red->isEnabled())
            Red->click();
        return true;
    }
    if (scene_.Editing == kTrue)
        return false;
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Pause) {
        if (!key->isAutoRepeat())
            TogglePause();
        return true;
    }
    // The period steps only while paused; otherwise it is typed as usual.
    if (key->key() == Qt::Key_Period && clock_->IsPaused()) {
        StepOnce();
        return true;
    }
    return false;
}

bool Form1::AnimationTimerActive() const {
    return clock_->IsRunning();
}

bool Form1::AnimationPaused() const {
    return clock_->IsPaused();
}

void Form1::TimerTick() {
    if (scene_.Editing == kTrue)
        return;
    tickEngine_.Run(scene_.sim, TickInputOf(scene_, panel_->SubStepSetting()));
    if (motion_) {
        motion_->AfterTick(scene_.sim);
        // A few times a second at 64 ticks a second, and after every single tick while paused.
        if (motion_->Ticks() - shownTick_ >= 16 || clock_->IsPaused())
            ShowMotion();
    }
    Redraw();
}

void Form1::ShowMotion() {
    if (!motion_) {
        motionStatus_->clear();
        return;
    }
    const LocomotionReport report = motion_->Report();
    const auto number = [this](double value) {
        QString text = std::isfinite(value) ? QString::number(value, 'f', 1) : QStringLiteral("—");
        return text.replace(QLatin1Char('.'), QLatin1Char(separator_));
    };
    // The speed over the ticks since the line was last shown, at kTicksPerSecond.
    const int ticks = report.ticks - shownTick_;
    const double speed =
        ticks > 0 ? (report.endCentreX - shownCentreX_) * kTicksPerSecond / ticks : 0.0;
    if (ticks > 0) {
        shownCentreX_ = report.endCentreX;
        shownTick_ = report.ticks;
    }
    motionStatus_->setText(
        QStringLiteral("Пройдено: %1 ед.    Скорость: %2 ед./с")
            .arg(number(report.ticks > 0 ? report.travelX : 0.0), number(speed)));
}

void Form1::closeEvent(QCloseEvent* event) {
    clock_->Stop();
    KeepOrRemoveRecoveryFile();
    QMainWindow::closeEvent(event);
    emit closed();
}

void Form1::ExitProgram() {
    // Ends at once: no question, nothing saved, every window of the program closed.
    clock_->Stop();
    // The dialogs first: closing one brings this window back, which then closes last.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    close();
    QCoreApplication::quit();
}
