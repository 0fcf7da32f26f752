#include "Form1.h"
#include "Icons.h"
#include "SurfaceWidget.h"
#include "Twips.h"

#include "edit/Compaction.h"
#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/EditorView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

namespace {

// The user's decimal separator; '.' when the locale's is not a single ASCII character.
char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

constexpr qint64 kTickPeriodNs = 1'000'000'000 / kTicksPerSecond;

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

    auto* central = new QWidget(this);
    setCentralWidget(central);
    BuildControls(central);
    BuildMenus();
    BuildToolbar(central);
    ConnectControls();

    // One tick every 1/64 s on average, scheduled against a monotonic clock so that the
    // timer's own rounding does not accumulate.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] {
        TimerTick();
        ScheduleNextTick();
    });

    LoadSequence();

    adjustSize();
    move(TwipsPoint(60, 630));
}

Form1::~Form1() {
    timer_->stop();
    // The views hold the surfaces, which are members: they go first, before the members do.
    delete takeCentralWidget();
}

void Form1::LoadSequence() {
    scene_.display = DisplaySettings{};
    StartupRoutine();
}

void Form1::StartupRoutine() {
    picWidget_->show();
    StartupParameters parameters;
    float friction = 0;
    parameters.Friction = WholeTextNumberOf(Text2, friction) ? friction : 0;
    float stiffness = 0;
    parameters.LinkStiffness = WholeTextNumberOf(Text3, stiffness) ? stiffness : 0;
    parameters.Gravity = GravityFromBar(ScrollBar5->value(), ScrollBar5->maximum());
    RunStartup(scene_, parameters);
    timer_->stop();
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

void Form1::RedBazaClear() {
    ::RedBazaClear(scene_);
}

void Form1::SelectLine() {
    ::SelectLine(scene_);
}

ConnectOutcome Form1::SoedinTochkiVRadiuse(float radius) {
    const ConnectOutcome outcome = ::SoedinTochkiVRadiuse(scene_, radius);
    if (outcome != ConnectOutcome::Connected) {
        // The links are kept as they were; say why nothing happened.
        messages_.ShowMessage(this, QStringLiteral("Брусвит"),
                              QStringLiteral("Точки не соединены: %1. Связи остались прежними.")
                                  .arg(QString::fromStdString(ConnectFailureReason(outcome))));
    }
    return outcome;
}

void Form1::SetFileCommandsEnabled(bool enabled) {
    for (QAction* item : {actNew_, actLoad_, actSave_, actSaveAs_})
        item->setEnabled(enabled);
    for (int index : {1, 2, 3, 5, 6, 8})
        ToolbarButton(index)->setEnabled(enabled);
}

void Form1::RedClick() {
    Draw();
    if (scene_.SceneReady != kTrue)
        return;
    if (scene_.Editing != kTrue) {
        StopAnimation(scene_);
        timer_->stop();
        SetFileCommandsEnabled(true);
        Label6->setText(QStringLiteral("Режим Редактора"));
        Red->setText(QStringLiteral("Play"));
        Draw();
        return;
    }
    if (!StartAnimation(scene_, random_, StiffnessTextNumber()))
        return;
    clock_.start();
    nextTickNs_ = 0;
    ScheduleNextTick();
    SetFileCommandsEnabled(false);
    Label6->setText(QStringLiteral("Режим Анимации"));
    Red->setText(QStringLiteral("Редактор"));
    picWidget_->setCursor(customPointer_);
}

void Form1::ScheduleNextTick() {
    nextTickNs_ += kTickPeriodNs;
    const qint64 now = clock_.nsecsElapsed();
    // A tick that overran delays the next one; the lost time is not made up in a burst.
    if (nextTickNs_ < now)
        nextTickNs_ = now;
    const qint64 waitMs = (nextTickNs_ - now + 999'999) / 1'000'000;
    timer_->start(static_cast<int>(waitMs));
}

bool Form1::AnimationTimerActive() const {
    return timer_->isActive();
}

void Form1::TimerTick() {
    if (scene_.Editing == kTrue)
        return;
    RunTick(scene_.sim, TickInputOf(scene_, SubStepSettingNumber()));
    DrawAnimationFrame(scene_, pic_, grafik_, polygonScreen_);
    pic_.Refresh();
    grafik_.Refresh();
}

void Form1::closeEvent(QCloseEvent* event) {
    timer_->stop();
    QMainWindow::closeEvent(event);
    emit closed();
}

void Form1::ExitProgram() {
    // Ends at once: no question, nothing saved, every window of the program closed.
    timer_->stop();
    // The dialogs first: closing one brings this window back, which then closes last.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    close();
    QCoreApplication::quit();
}
