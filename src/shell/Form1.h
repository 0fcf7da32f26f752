#pragma once

// The main window: the scene view, the parameter panel, the muscle panel, the menus and the
// toolbar. It owns the scene, the two drawing surfaces, the random sequence and the animation
// clock, and only wires: every handler hands an event to a core function and mirrors the
// result onto the widgets.

#include "Platform.h"
#include "edit/ConnectWithinRadius.h"
#include "edit/DesignHistory.h"
#include "edit/EditModes.h"
#include "edit/Pointer.h"
#include "project/FileCommands.h"
#include "scene/RandomSequence.h"
#include "scene/Scene.h"
#include "sim/LocomotionMetrics.h"
#include "sim/TickEngine.h"
#include "view/PolygonScreen.h"
#include "view/RasterSurface.h"

#include <QCursor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class AnimationClock;
class OptimizeDialog;
class RecoverySession;
class ParameterPanel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class SurfaceWidget;
struct TimingChoice;

class Form1 : public QMainWindow {
    Q_OBJECT

  public:
    explicit Form1(FileChooser& fileChooser = DesktopFileChooser(),
                   MessageSink& messages = DesktopMessageSink(), Beeper& beeper = DesktopBeeper(),
                   const RegistryReader& registry = SystemRegistry(),
                   ProcessLauncher& launcher = DesktopProcessLauncher(), QWidget* parent = nullptr);
    ~Form1() override;

    // The full redraw of the editor picture and the muscle panel.
    void Draw();

    // Loads a project file as Load does with the file chosen: a file that cannot be loaded
    // gets the same message and changes nothing.
    void OpenFile(const QString& path);

    // Offers the design of an earlier run that ended without saving it, once, after start-up:
    // yes loads it as the current, unsaved design; no deletes it.
    void OfferRecovery();
    // Whether the design has changes that no save holds.
    bool HasUnsavedChanges() const;
    // The file this run keeps its unsaved design in; empty when it keeps none.
    QString RecoveryFilePath() const;
    // How long a load or an animation export runs before its progress dialog shows.
    void SetLoadProgressDelay(int milliseconds) { loadProgressDelayMs_ = milliseconds; }
    // The folder whose project files Файл → Примеры lists: the one set here, else the first
    // of the program's example folders that holds any (Form1Menus.cpp).
    QString ExampleFolder() const;
    void SetExampleFolder(const QString& folder) { exampleFolder_ = folder; }

    // One tick of the animation clock: the sub-steps, then the frame on both views. Does
    // nothing in the editor, where the clock is stopped.
    void TimerTick();
    // Whether the animation clock is started, paused or not.
    bool AnimationTimerActive() const;
    bool AnimationPaused() const;

    // The toolbar's buttons by 1-based index (4, 7 and 9 are separators); null outside 1..11.
    QAction* ToolbarButton(int index) const;

    // The decimal separator of number texts; the user's locale's by default.
    char DecimalSeparator() const { return separator_; }
    void SetDecimalSeparator(char separator);

    Scene& scene() { return scene_; }
    RasterSurface& picSurface() { return pic_; }
    RasterSurface& grafikSurface() { return grafik_; }
    SurfaceWidget* picWidget() const { return picWidget_; }
    SurfaceWidget* grafikWidget() const { return grafikWidget_; }
    const CurrentFile& currentFile() const { return currentFile_; }

  signals:
    // The window has been closed: the program ends.
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building the window and wiring its controls (Form1Layout.cpp).
    void BuildControls(QWidget* central);
    void BuildMenus();
    void BuildToolbar(QWidget* central);
    void ConnectControls();

    // Start-up and the play switch.
    void LoadSequence();
    void StartupRoutine();
    void RedClick();
    void SetFileCommandsEnabled(bool enabled);
    // Pause and the single tick while the mechanism plays.
    void TogglePause();
    void StepOnce();
    void ShowPlayState();
    // The status line below the controls: how far the mechanism has gone since Play and how
    // fast it goes now; empty in the editor.
    void ShowMotion();
    // Redraws what the views show now: the editor picture, or the frame of the current
    // simulation state (while paused nothing else would).
    void Redraw();
    // The pause and single-tick keys, and undo and redo, whichever control of this window has
    // the focus.
    bool PlayKeyPressed(QObject* watched, QEvent* event);

    // Pointer input (Form1Pointer.cpp).
    void PicMoved(float x, float y);
    void PicPressed(int button, int modifiers);
    void GrafikPressed(float x, float y);
    void GrafikMoved();
    void DrawRubberBand(float fromX, float fromY, float toX, float toY);
    void SetPicPointer(PointerShape shape);

    // Menus and toolbar (Form1Menus.cpp).
    void FileMenuOpened();
    void EditMenuOpened();
    void ToolbarClicked(QAction* button);
    void ApplyModeMarks();
    void PointModeChosen();
    void LinkModeChosen();
    void SelectionChosen();
    void PolygonModeToggled();
    void PolygonDeleted();
    void OpenConnectDialog();
    // Replaces every link by the links between points within `radius`; no redraw. A refusal is
    // shown in a message box with its reason.
    void ConnectWithinRadius(float radius);
    void OpenOptionsDialog();
    // Функции → Подбор мышц: the muscle-timing search on a copy of the design (OptimizeDialog);
    // a design without muscles gets a message instead.
    void OpenOptimizeDialog();
    // Writes the timing the search found into the design as one undoable step.
    void ApplyTiming(const TimingChoice& choice);
    void OpenAboutDialog();
    void ExitProgram();
    // Файл → Примеры, made with the menus and listed anew every time Файл opens, so that it
    // shows the example folder as it is; enabled as Загрузить is, when it lists any.
    void ShowExamples();
    // Файл → Экспорт анимации: asks for the length, the frame step and a file, then plays a
    // copy of the design headless and writes its frames as an animated GIF (Form1Export.cpp).
    void ExportAnimation();

    // Undo, redo and the recovery file (Form1History.cpp).
    // Runs `change` as one undoable step: when the design, the current file or the caption
    // differ afterwards, the history records the step. Nested calls make one step.
    void Edit(const std::function<void()>& change);
    void UndoClicked();
    void RedoClicked();
    void Restore(const DesignSnapshot& snapshot);
    DesignSnapshot Snapshot() const;
    void UpdateUndoItems();
    // After every change of the design: the recovery file follows within two seconds.
    void DesignChanged();
    // After a save, a load or New: nothing is unsaved, and the recovery file goes.
    void DesignSaved();
    void WriteRecoveryFile();
    // At exit: keeps the unsaved design in the recovery file, or removes the file.
    void KeepOrRemoveRecoveryFile();

    // File commands (Form1Files.cpp).
    void NewClicked();
    void LoadClicked();
    void LoadFile(const std::string& chosen);
    // Reads a project file on a worker thread with a progress dialog; none when cancelled.
    std::optional<LoadResult> ReadProjectInBackground(const std::string& path);
    void SaveClicked();
    void SaveAsClicked();
    void ShowCommandMessage(const std::string& message);

    FileChooser& fileChooser_;
    MessageSink& messages_;
    Beeper& beeper_;
    const RegistryReader& registry_;
    ProcessLauncher& launcher_;

    Scene scene_;
    RandomSequence random_;
    RasterSurface pic_;
    RasterSurface grafik_;
    PolygonPixels polygonScreen_; // the scene view's cache of the polygon's pixels
    ModeMarks marks_;
    CurrentFile currentFile_;
    char separator_ = '.';
    QCursor customPointer_;

    AnimationClock* clock_ = nullptr;
    // The clock's ticks run here, on every core: the engine keeps its adjacency from tick to
    // tick while the links keep their ends.
    TickEngine tickEngine_{HardwareThreads()};
    ParameterPanel* panel_ = nullptr;
    DesignHistory history_;
    int editDepth_ = 0;
    bool loading_ = false; // a file is being read: the window takes no input meanwhile
    int loadProgressDelayMs_ = 500;
    bool changedOutsideHistory_ = false; // the bars' rate and stiffness
    std::unique_ptr<RecoverySession> recovery_;
    QTimer* recoveryTimer_ = nullptr;
    // The run since Play, for the status line, and the centre and tick it last showed.
    std::optional<LocomotionMetrics> motion_;
    double shownCentreX_ = 0;
    int shownTick_ = 0;

    // Widgets, named as their objectName.
    QToolBar* Toolbar1 = nullptr;
    SurfaceWidget* picWidget_ = nullptr;
    SurfaceWidget* grafikWidget_ = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* motionStatus_ = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Red = nullptr;

    QMenu* menuFile_ = nullptr;
    QMenu* menuEdit_ = nullptr;
    QMenu* menuExamples_ = nullptr;
    std::optional<QString> exampleFolder_;
    QAction* actNew_ = nullptr;
    QAction* actLoad_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actSaveAs_ = nullptr;
    QAction* actExport_ = nullptr;
    QAction* actUndo_ = nullptr;
    QAction* actRedo_ = nullptr;
    QAction* actPointMode_ = nullptr;
    QAction* actLinkMode_ = nullptr;
    QAction* actSelection_ = nullptr;
    QAction* actPolygonMode_ = nullptr;
    QAction* actPolygonDelete_ = nullptr;
    QAction* actOptimize_ = nullptr;
    QPointer<OptimizeDialog> optimizeDialog_;
    QAction* toolbarButtons_[11] = {};
};
