#include "Form1.h"
#include "app/Document.h"
#include "app/Player.h"
#include "widgets/Icons.h"
#include "widgets/ParameterPanel.h"
#include "widgets/SurfaceWidget.h"
#include "widgets/Twips.h"

#include "scene/Startup.h"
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
      registry_(registry), launcher_(launcher), document_(std::make_unique<Document>()),
      pic_(MakeSceneViewSurface()), grafik_(MakeMusclePanelSurface()), marks_(InitialModeMarks()),
      separator_(SystemDecimalSeparator()) {
    setObjectName("Form1");
    setWindowTitle(document_->caption());
    setWindowIcon(ProgramIcon());
    customPointer_ = ScenePointerCursor();
    panel_ = new ParameterPanel(this);
    panel_->SetDecimalSeparator(separator_);
    player_ =
        std::make_unique<Player>(document_->scene(), [this] { return panel_->SubStepSetting(); });
    player_->SetDecimalSeparator(separator_);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    BuildControls(central);
    BuildMenus();
    BuildToolbar(central);
    ConnectControls();
    qApp->installEventFilter(this);
    LoadSequence();

    adjustSize();
    move(TwipsPoint(60, 630));
}

Form1::~Form1() {
    player_->StopClock();
    // The views hold the surfaces, which are members: they go first, before the members do.
    delete takeCentralWidget();
}

Scene& Form1::scene() {
    return document_->scene();
}

const CurrentFile& Form1::currentFile() const {
    return document_->currentFile();
}

void Form1::LoadSequence() {
    scene().display = DisplaySettings{};
    StartupRoutine();
}

void Form1::StartupRoutine() {
    picWidget_->show();
    RunStartup(scene(), panel_->StartupValues());
    player_->StopClock();
    SetFileCommandsEnabled(true);
    Red->setText(QStringLiteral("Play"));
    ToolbarButton(5)->setChecked(true);
    ToolbarButton(6)->setChecked(false);
    Draw();
    UpdateSelectionItems();
    Red->show();
    Start->hide();
}

void Form1::Draw() {
    ::Draw(scene(), pic_, grafik_, polygonScreen_, camera_);
}

void Form1::SetDecimalSeparator(char separator) {
    separator_ = separator;
    panel_->SetDecimalSeparator(separator);
    player_->SetDecimalSeparator(separator);
}

void Form1::SetFileCommandsEnabled(bool enabled) {
    for (QAction* item : {actNew_, actLoad_, actSave_, actSaveAs_, actExport_, actExportPage_})
        item->setEnabled(enabled);
    for (int index : {1, 2, 3, 5, 6, 8, 12})
        ToolbarButton(index)->setEnabled(enabled);
    // Pause and the single tick belong to the animation.
    for (int index : {10, 11})
        ToolbarButton(index)->setEnabled(!enabled);
}

void Form1::RedClick() {
    CancelMarkedDrag(); // a drag in progress is no part of what plays
    Draw();
    if (scene().SceneReady != kTrue)
        return;
    if (scene().Editing != kTrue) {
        player_->Stop();
        PlayStopped();
        SetFileCommandsEnabled(true);
        Red->setText(QStringLiteral("Play"));
        Draw();
        UpdateUndoItems();
        UpdateSelectionItems();
        return;
    }
    PlayStarted();
    if (!player_->Play(panel_->StiffnessText()))
        return;
    SetFileCommandsEnabled(false);
    UpdateUndoItems();
    UpdateSelectionItems();
    Red->setText(QStringLiteral("Редактор"));
    picWidget_->setCursor(customPointer_);
}

void Form1::ShowPlayState() {
    const bool paused = player_->IsPaused();
    if (scene().Editing == kTrue)
        Label6->setText(QStringLiteral("Режим Редактора"));
    else
        Label6->setText(paused ? QStringLiteral("Пауза") : QStringLiteral("Режим Анимации"));
    ToolbarButton(10)->setChecked(paused);
}

void Form1::Redraw() {
    if (scene().Editing == kTrue) {
        Draw();
        return;
    }
    DrawAnimationFrame(scene(), pic_, grafik_, polygonScreen_, PlayView());
    pic_.Refresh();
    grafik_.Refresh();
}

bool Form1::PlayKeyPressed(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this)
        return false;
    if (document_->IsReading()) {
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
    if (scene().Editing == kTrue)
        return false;
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Pause) {
        if (!key->isAutoRepeat())
            player_->TogglePause();
        return true;
    }
    // The period steps only while paused; otherwise it is typed as usual.
    if (key->key() == Qt::Key_Period && player_->IsPaused()) {
        player_->Step();
        return true;
    }
    return false;
}

bool Form1::AnimationTimerActive() const {
    return player_->IsRunning();
}

bool Form1::AnimationPaused() const {
    return player_->IsPaused();
}

void Form1::TimerTick() {
    player_->Tick();
}

void Form1::closeEvent(QCloseEvent* event) {
    player_->StopClock();
    document_->KeepOrRemoveRecoveryFile();
    QMainWindow::closeEvent(event);
    emit closed();
}

void Form1::ExitProgram() {
    // Ends at once: no question, nothing saved, every window of the program closed.
    player_->StopClock();
    // The dialogs first: closing one brings this window back, which then closes last.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
    close();
    QCoreApplication::quit();
}
