#pragma once

// Функции → Гонка: designs played side by side at the window's settings, each from Play with a
// random sequence fresh from start-up, as brusvit-sim --race plays files. The list offers the
// current design, the results the muscle search kept this session and files added to it; Старт
// plays the ticked ones in lanes one above another with the ranking beside them as they go, and
// Экспорт GIF writes the same race from Play as an animation. The window's design and random
// sequence stay as they are.

#include "scene/Scene.h"
#include "view/AnimationFrame.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class AnimationClock;
class FileChooser;
class MessageSink;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Race;
class RaceLanes;

// A design the race offers: its name in the list and the lanes, and the scene in the editor
// with the physical settings it plays at.
struct RaceEntry {
    QString name;
    Scene scene;
    bool chosen = false; // ticked when the dialog opens
};

class RaceDialog : public QDialog {
    Q_OBJECT

  public:
    // `offered` in the order the list shows them; `base` is the window's scene in the editor,
    // into which added files are loaded; `subStepSetting` and `stiffness` are the panel's, as
    // Play would use them; the Дорожка box starts at `track`, the window's.
    RaceDialog(std::vector<RaceEntry> offered, const Scene& base, int subStepSetting,
               float stiffness, TrackShape track, FileChooser& files, MessageSink& messages,
               QWidget* parent = nullptr);
    ~RaceDialog() override;

    bool Racing() const;
    // The ticks the race shown has played.
    int RaceTicks() const;

  public slots:
    void reject() override;

  private:
    void AddFile();
    void StartOrStop();
    void StopRace();
    void SetInputsEnabled(bool enabled);
    void RaceTick();
    void ShowRace();
    void ExportRace();
    // The ticked designs, in the order of the list; a message when there are fewer than two.
    bool ChooseDesigns(std::vector<const RaceEntry*>& chosen);
    std::unique_ptr<Race> NewRace(const std::vector<const RaceEntry*>& chosen);
    // The lanes of `race` with each design's name and place, at full size (the animation's
    // frame) or half (the dialog's view) (RaceDialogExport.cpp).
    QImage LanesPicture(const Race& race, const std::vector<QString>& names, RaceLanes& lanes,
                        FrameView& view, bool halfSize) const;
    int Ticks() const;

    std::vector<RaceEntry> offered_;
    const Scene base_;
    const int subStepSetting_;
    const float stiffness_;
    FileChooser& files_;
    MessageSink& messages_;

    std::unique_ptr<Race> race_; // the race shown
    std::unique_ptr<RaceLanes> lanes_;
    FrameView camera_;           // the view of the race shown
    std::vector<QString> names_; // its designs' names, lane by lane
    AnimationClock* clock_ = nullptr;

    QListWidget* designs_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QSpinBox* step_ = nullptr;
    QComboBox* track_ = nullptr;
    QPushButton* addFile_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* export_ = nullptr;
    QLabel* view_ = nullptr;
    QTableWidget* ranking_ = nullptr;
    QLabel* status_ = nullptr;
};
