#pragma once

// The main window: the scene view, the parameter panel, the muscle panel, the menus and the
// toolbar. The design with its file, history and recovery file is the document's, the running
// simulation with its clock the player's; the window owns the widgets and the two drawing
// surfaces and only wires: every handler hands an event to the document, the player or a core
// function and mirrors the result onto the widgets.

#include "RaceDialog.h"
#include "base/Failure.h"
#include "edit/EditModes.h"
#include "edit/Selection.h"
#include "edit/SelectionTool.h"
#include "project/DesignJson.h"
#include "view/AnimationFrame.h"
#include "view/Camera.h"
#include "view/PolygonScreen.h"
#include "view/RasterSurface.h"
#include "widgets/Platform.h"

#include <QCursor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CurrentFile;
class Document;
class OptimizeDialog;
class ParameterPanel;
class Player;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class SurfaceWidget;
enum class PointerShape;
struct LoadResult;
struct Scene;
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
    // The guide Помощь → Руководство shows: the file set here, else the first of the
    // program's guide files that exists (GuideWindow.cpp).
    QString GuideFile() const;
    void SetGuideFile(const QString& path) { guideFile_ = path; }

    // One tick of the animation clock: the sub-steps, then the frame on both views. Does
    // nothing in the editor, where the clock is stopped.
    void TimerTick();
    // Whether the animation clock is started, paused or not.
    bool AnimationTimerActive() const;
    bool AnimationPaused() const;

    // The toolbar's buttons by 1-based index (4, 7 and 9 are separators); null outside 1..12.
    QAction* ToolbarButton(int index) const;

    // The decimal separator of number texts; the user's locale's by default.
    char DecimalSeparator() const { return separator_; }
    void SetDecimalSeparator(char separator);

    Scene& scene();
    RasterSurface& picSurface() { return pic_; }
    RasterSurface& grafikSurface() { return grafik_; }
    SurfaceWidget* picWidget() const { return picWidget_; }
    SurfaceWidget* grafikWidget() const { return grafikWidget_; }
    // What the scene view shows (Form1Camera.cpp), and the track the animation plays on.
    const Camera& camera() const { return camera_; }
    TrackShape track() const { return track_; }
    const CurrentFile& currentFile() const;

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
    // The mode caption and the pause button, after the player's state changed.
    void ShowPlayState();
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
    // Функции → Гонка: the current design, the search's kept results and files raced side by
    // side (RaceDialog).
    void OpenRaceDialog();
    void OpenAboutDialog();
    void ExitProgram();
    // Файл → Примеры, made with the menus and listed anew every time Файл opens, so that it
    // shows the example folder as it is; enabled as Загрузить is, when it lists any.
    void ShowExamples();
    // Файл → Экспорт анимации: asks for the length, the frame step and a file, then plays a
    // copy of the design headless and writes its frames as an animated GIF (Form1Export.cpp).
    void ExportAnimation();
    // Файл → Экспорт веб-страницы: the design in the browser player's page, one HTML file that
    // plays it from the disk (Form1ExportPage.cpp).
    void ExportPage();

    // The selection tool and the commands on the marked points (Form1SelectionTool.cpp,
    // Form1SelectionCommands.cpp).
    void BuildSelectionItems();
    void SelectionToolChosen();
    // Enables the commands on the marks as the editor, the marks and the clipboard allow.
    void UpdateSelectionItems();
    bool SelectionCommandsAvailable() const;
    // Runs a command on the marks as one undoable step and redraws; nothing outside the editor.
    void RunOnMarks(const std::function<void(Scene&)>& command);
    void CopyMarks();
    void CutMarks();
    void PasteMarks();
    bool SelectPressed(int button, int modifiers, float x, float y);
    bool SelectMoved(float x, float y);
    bool SelectReleased(float x, float y);
    // While the selection tool's button is down every key waits but Esc, which cancels the
    // press; true when the key was taken.
    bool SelectionDragKeyPressed(QObject* watched, QEvent* event);
    // The selection keys over the scene view and the arrow keys; true when the key was taken.
    bool SelectionKeyPressed(QObject* watched, QEvent* event);
    void CancelMarkedDrag();
    void DrawSelectionBox(const SelectionBand& band);
    void OpenKeysWindow();
    // Помощь → Руководство (F1): one guide window, raised when it is open already; a warning
    // when the guide file is missing (Form1Help.cpp).
    void OpenGuide();

    // Zoom, pan and the track (Form1Camera.cpp).
    void BuildCameraItems(QMenu* view);
    // The wheel, the drags and the Space key that move the camera; true when the event was
    // taken.
    bool CameraEvent(QObject* watched, QEvent* event);
    // Shows the scene through `camera`.
    void SetCamera(const Camera& camera);
    void TrackChosen(bool longTrack);
    // The view of the animation frame due now: on the long track the camera has followed the
    // centre of mass to it.
    FrameView PlayView();
    void PlayStarted();
    void PlayStopped();

    // Undo and redo (Form1History.cpp).
    void UpdateUndoItems();
    // After undo or redo: the bar shows the restored rate, the views the restored design.
    void ShowRestored();

    // File commands (Form1Files.cpp).
    void NewClicked();
    void LoadClicked();
    // An example loads as a copy: no current file, and unsaved from the start, as a new
    // design with content is.
    void LoadFile(const std::string& chosen, bool example = false);
    // Reads a project file of either form on a worker thread with a progress dialog; none when
    // cancelled.
    std::optional<JsonLoadResult> ReadProjectInBackground(const std::string& path);
    // What the panel plays at, which a JSON file holds.
    PanelSettings CurrentPanelSettings();
    void SaveClicked();
    void SaveAsClicked();
    // Shows the failure's reason in a message box; nothing without one.
    void ShowCommandMessage(const std::optional<Failure>& failure);

    FileChooser& fileChooser_;
    MessageSink& messages_;
    Beeper& beeper_;
    const RegistryReader& registry_;
    ProcessLauncher& launcher_;

    std::unique_ptr<Document> document_;
    std::unique_ptr<Player> player_;
    RasterSurface pic_;
    RasterSurface grafik_;
    PolygonPixels polygonScreen_; // the scene view's cache of the polygon's pixels
    Camera camera_;
    Camera cameraAtPlay_;
    TrackShape track_ = TrackShape::Arena;
    std::optional<QPoint> panFrom_; // the view's pixel a pan has reached
    Qt::MouseButton panButton_ = Qt::NoButton;
    bool spaceHeld_ = false;
    ModeMarks marks_;
    SelectionTool selectionTool_;
    char separator_ = '.';
    QCursor customPointer_;

    ParameterPanel* panel_ = nullptr;
    int loadProgressDelayMs_ = 500;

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
    std::optional<QString> guideFile_;
    QPointer<QWidget> guideWindow_;
    QAction* actNew_ = nullptr;
    QAction* actLoad_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actSaveAs_ = nullptr;
    QAction* actExport_ = nullptr;
    QAction* actExportPage_ = nullptr;
    QAction* actUndo_ = nullptr;
    QAction* actRedo_ = nullptr;
    QAction* actPointMode_ = nullptr;
    QAction* actLinkMode_ = nullptr;
    QAction* actSelection_ = nullptr;
    QAction* actPolygonMode_ = nullptr;
    QAction* actPolygonDelete_ = nullptr;
    QAction* actOptimize_ = nullptr;
    QAction* actZoomReset_ = nullptr;
    QAction* actTrackLong_ = nullptr;
    QPointer<OptimizeDialog> optimizeDialog_;
    QAction* actRace_ = nullptr;
    // The designs the muscle searches of this session kept, with their names, offered to a race
    // (the designs alone: a race plays each in a copy of the window's scene).
    struct KeptForRace {
        QString name;
        Design design;
    };
    std::vector<KeptForRace> keptForRace_;
    QAction* actSelectTool_ = nullptr;
    // The commands on the marks, in the order Правка lists them; paste is also among them.
    QAction* actCut_ = nullptr;
    QAction* actCopy_ = nullptr;
    QAction* actPaste_ = nullptr;
    QAction* actDuplicate_ = nullptr;
    QAction* actDelete_ = nullptr;
    QAction* actMirrorH_ = nullptr;
    QAction* actMirrorV_ = nullptr;
    QAction* actRotateCw_ = nullptr;
    QAction* actRotateCcw_ = nullptr;
    QAction* actSelectAll_ = nullptr;
    QAction* actSelectNone_ = nullptr;
    QAction* toolbarButtons_[12] = {};
};
