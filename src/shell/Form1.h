#pragma once

// The main window: the scene view, the parameter panel, the muscle panel, the speed bar, the
// menus and the toolbar. It owns the scene, the two drawing surfaces and the random sequence,
// turns the widgets' events into calls on the core and mirrors the results onto its widgets.

#include "Platform.h"
#include "edit/ConnectWithinRadius.h"
#include "edit/EditModes.h"
#include "edit/Pointer.h"
#include "project/FileCommands.h"
#include "scene/RandomSequence.h"
#include "scene/Scene.h"
#include "view/PolygonScreen.h"
#include "view/RasterSurface.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QMainWindow>

#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolBar;
class SurfaceWidget;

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
    // Compaction of the scene's arrays.
    void RedBazaClear();
    // Recomputes which links are selected from their endpoints.
    void SelectLine();
    // Replaces every link by the links between points within `radius`; no redraw. A refusal
    // is shown in a message box with its reason.
    ConnectOutcome SoedinTochkiVRadiuse(float radius);

    // One tick of the animation timer: the sub-steps, then the frame on both views. Does
    // nothing in the editor, where the timer is stopped.
    void TimerTick();
    bool AnimationTimerActive() const;

    // The toolbar's buttons by 1-based index (4 and 7 are separators); null outside 1..8.
    QAction* ToolbarButton(int index) const;

    // The decimal separator of number texts; the user's locale's by default.
    char DecimalSeparator() const { return separator_; }
    void SetDecimalSeparator(char separator) { separator_ = separator; }

    Scene& scene() { return scene_; }
    RasterSurface& picSurface() { return pic_; }
    RasterSurface& grafikSurface() { return grafik_; }
    SurfaceWidget* picWidget() const { return picWidget_; }
    SurfaceWidget* grafikWidget() const { return grafikWidget_; }
    const CurrentFile& currentFile() const { return currentFile_; }

    // The connect dialog's OK enables the toolbar's connect button again.
    void EnableConnectButton();

  signals:
    // The window has been closed: the program ends.
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Building the window (Form1Layout.cpp).
    void BuildControls(QWidget* central);
    void BuildMenus();
    void BuildToolbar(QWidget* central);
    void ConnectControls();

    // Start-up.
    void LoadSequence();
    void StartupRoutine();

    // The play switch and the timer.
    void RedClick();
    void ScheduleNextTick();
    void SetFileCommandsEnabled(bool enabled);

    // Parameter controls (Form1Parameters.cpp).
    void FrictionBarChanged(int value);
    void StiffnessBarChanged(int value);
    void StiffnessTextChanged();
    void MuscleRateBarChanged(int value);
    void SubStepBarChanged(int value);
    void GravityBarChanged(int value);
    void FrictionTextDoubleClicked();
    void SpeedLabelDoubleClicked();
    // Readings of the boxes with the window's decimal separator.
    bool WholeTextNumberOf(const QLineEdit* box, float& out) const;
    float StiffnessTextNumber() const;
    int SubStepSettingNumber() const;

    // Pointer input (Form1Pointer.cpp).
    void PicMoved(float x, float y);
    void PicPressed(int button, int modifiers, float x, float y);
    void PicReleased();
    void PicDoubleClicked();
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
    void OpenOptionsDialog();
    void OpenAboutDialog();
    void ExitProgram();

    // File commands (Form1Files.cpp).
    void NewClicked();
    void LoadClicked();
    void SaveClicked();
    void SaveAsClicked();
    void ApplyMuscleRateControls();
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

    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    qint64 nextTickNs_ = 0;

    // Widgets, named as their objectName.
    QToolBar* Toolbar1 = nullptr;
    SurfaceWidget* picWidget_ = nullptr;
    SurfaceWidget* grafikWidget_ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QScrollBar* ScrollBar3 = nullptr;
    QScrollBar* ScrollBar4 = nullptr;
    QScrollBar* ScrollBar5 = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Red = nullptr;

    QMenu* menuFile_ = nullptr;
    QMenu* menuEdit_ = nullptr;
    QAction* actNew_ = nullptr;
    QAction* actLoad_ = nullptr;
    QAction* actSave_ = nullptr;
    QAction* actSaveAs_ = nullptr;
    QAction* actPointMode_ = nullptr;
    QAction* actLinkMode_ = nullptr;
    QAction* actSelection_ = nullptr;
    QAction* actPolygonMode_ = nullptr;
    QAction* actPolygonDelete_ = nullptr;
    QAction* toolbarButtons_[8] = {};
};
