/*
 * Runs a race of several scenes in a dialog and shows it as lanes with a ranking table. Start
 * collects the ticked rows, builds a Race from copies of their scenes and starts the clock; each
 * clock tick then steps the race, redraws it and checks whether the chosen length is reached. The
 * list widget and offered_ are parallel, row for index, and the race, names_, lanes_ and camera_
 * are set together before the first drawing. The inputs are locked while the clock runs, so the
 * length read at each tick cannot be edited halfway.
 */
#include "RaceDialog.h"

#include "app/AnimationClock.h"
#include "widgets/Platform.h"

#include "base/WorkerPool.h"
#include "project/DesignFile.h"
#include "project/FileCommands.h"
#include "project/ProjectFile.h"
#include "scene/NumberText.h"
#include "sim/Race.h"
#include "sim/StateHash.h"
#include "view/RaceLanes.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// The longest race the dialog offers, in seconds.
constexpr int kMostSeconds = 600;

// A value that rounds to zero reads as no move, never "-0,00".
QString Number(std::optional<double> value, int decimals = 2) {
    // An absent value, an infinity and a NaN all become a dash, so the table never shows "inf" or
    // "nan".
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    return QString::fromStdString(
        WithoutNegativeZero(QLocale().toString(*value, 'f', decimals).toStdString()));
}

// The order must match both the header labels in the constructor and the cells array in ShowRace.
// kColumns comes last and so equals the number of columns.
enum Column { kPlace, kName, kTravel, kSpeed, kPerCycle, kStrain, kWallTouch, kHash, kColumns };

} // namespace

// The scene is copied into base_, but files and messages are kept as references and must outlive
// the dialog. The clock is created here and left idle until StartOrStop starts it.
RaceDialog::RaceDialog(std::vector<RaceEntry> offered, const Scene& base, int subStepSetting,
                       float stiffness, TrackShape track, FileChooser& files, MessageSink& messages,
                       QWidget* parent)
    : QDialog(parent), offered_(std::move(offered)), base_(base), subStepSetting_(subStepSetting),
      stiffness_(stiffness), files_(files), messages_(messages) {
    setObjectName(QStringLiteral("frmRace"));
    setWindowTitle(QStringLiteral("Гонка"));

    designs_ = new QListWidget(this);
    designs_->setObjectName(QStringLiteral("RaceDesigns"));
    designs_->setToolTip(QStringLiteral("Отмеченные проекты выходят на старт, каждый на своей "
                                        "дорожке, в порядке списка."));
    // Row i of the list stands for offered_[i]. ChooseDesigns relies on this, so whatever adds to
    // one must add to the other at the same place.
    for (const RaceEntry& entry : offered_) {
        auto* item = new QListWidgetItem(entry.name, designs_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.chosen ? Qt::Checked : Qt::Unchecked);
    }
    addFile_ = new QPushButton(QStringLiteral("Добавить файл..."), this);
    addFile_->setObjectName(QStringLiteral("RaceAddFile"));

    seconds_ = new QSpinBox(this);
    seconds_->setObjectName(QStringLiteral("RaceSeconds"));
    seconds_->setRange(1, kMostSeconds);
    seconds_->setValue(10);
    seconds_->setSuffix(QStringLiteral(" с"));
    step_ = new QSpinBox(this);
    step_->setObjectName(QStringLiteral("RaceStep"));
    // This step matters to the export alone; the race on screen advances one Step per clock tick
    // whatever it says.
    step_->setRange(1, kTicksPerSecond);
    step_->setValue(4);
    step_->setToolTip(QStringLiteral("Кадр анимации записывается каждые столько тактов."));
    track_ = new QComboBox(this);
    track_->setObjectName(QStringLiteral("RaceTrack"));
    // In the order of TrackShape.
    track_->addItems({QStringLiteral("арена"), QStringLiteral("длинная дорожка")});
    // The index is cast to TrackShape here and back again in NewRace and StartOrStop, so
    // reordering the box's items would change which track is played.
    track_->setCurrentIndex(static_cast<int>(track));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Длина гонки:"), seconds_);
    form->addRow(QStringLiteral("Кадр GIF каждые, тактов:"), step_);
    form->addRow(QStringLiteral("Дорожка:"), track_);

    auto* left = new QVBoxLayout;
    left->addWidget(designs_, 1);
    left->addWidget(addFile_);
    left->addLayout(form);

    view_ = new QLabel(this);
    view_->setObjectName(QStringLiteral("RaceView"));
    view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(view_);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(kSceneViewPixelWidth / 2 + 24, 340);

    // The table starts without rows; ShowRace creates them once there are standings.
    ranking_ = new QTableWidget(0, kColumns, this);
    ranking_->setObjectName(QStringLiteral("RaceRanking"));
    ranking_->setHorizontalHeaderLabels(
        {QStringLiteral("Место"), QStringLiteral("Проект"), QStringLiteral("Путь"),
         QStringLiteral("Скорость"), QStringLiteral("Путь за цикл"), QStringLiteral("Деформация"),
         QStringLiteral("Касание стены"), QStringLiteral("Хэш состояния")});
    ranking_->verticalHeader()->hide();
    ranking_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ranking_->setSelectionMode(QAbstractItemView::NoSelection);
    ranking_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ranking_->setMinimumHeight(140);

    auto* right = new QVBoxLayout;
    right->addWidget(scroll, 1);
    right->addWidget(ranking_);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("RaceStatus"));
    start_ = new QPushButton(QStringLiteral("Старт"), this);
    start_->setObjectName(QStringLiteral("RaceStart"));
    export_ = new QPushButton(QStringLiteral("Экспорт GIF..."), this);
    export_->setObjectName(QStringLiteral("RaceExport"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("RaceClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(status_, 1);
    buttons->addWidget(export_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    clock_ = new AnimationClock(this);
    connect(clock_, &AnimationClock::ticked, this, &RaceDialog::RaceTick);
    connect(addFile_, &QPushButton::clicked, this, &RaceDialog::AddFile);
    connect(start_, &QPushButton::clicked, this, &RaceDialog::StartOrStop);
    connect(export_, &QPushButton::clicked, this, &RaceDialog::ExportRace);
    connect(close, &QPushButton::clicked, this, &RaceDialog::reject);
}

// Defined here, where Race and RaceLanes are complete types: the header only forward-declares
// them, and unique_ptr needs the full type to delete its object.
RaceDialog::~RaceDialog() = default;

// Escape and the window's close button also arrive here, so the clock is stopped on these ways out
// too and does not go on stepping a race behind a closed dialog.
void RaceDialog::reject() {
    StopRace();
    QDialog::reject();
}

bool RaceDialog::Racing() const {
    return clock_->IsRunning();
}

int RaceDialog::RaceTicks() const {
    return race_ ? race_->Ticks() : 0;
}

// The race length in ticks, read afresh from the box at each call: 10 seconds give 10 *
// kTicksPerSecond.
int RaceDialog::Ticks() const {
    return seconds_->value() * kTicksPerSecond;
}

// Adds one file as a new ticked row. A cancelled choice or a failed load returns before the list
// or offered_ has been touched.
void RaceDialog::AddFile() {
    const std::optional<QString> chosen = files_.ChooseFileToOpen(this);
    if (!chosen || chosen->isEmpty())
        return;
    JsonLoadResult loaded = LoadDesignFile(chosen->toStdString());
    if (!loaded) {
        messages_.ShowWarning(this, QString::fromUtf8(kProgramCaption),
                              QString::fromStdString(loaded.failure->reason));
        return;
    }
    // The file plays at the window's settings, as every design of the race does.
    RaceEntry entry{QFileInfo(*chosen).fileName(), base_, true};
    // The entry begins as a copy of base_, and the loaded design is then put into it. The polygon
    // is installed afterwards, and only for a file loaded as JSON.
    InstallDesign(entry.scene, std::move(loaded.design));
    if (loaded.json)
        InstallPolygon(entry.scene.design, loaded.Polygon);
    // The row is made before the entry is moved from, since it reads entry.name. Both go at the
    // end, which keeps row and index equal.
    auto* item = new QListWidgetItem(entry.name, designs_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    offered_.push_back(std::move(entry));
}

// Fills `chosen` with pointers into offered_, not copies. They hold only until offered_ next
// grows, so callers use them at once and do not store them.
bool RaceDialog::ChooseDesigns(std::vector<const RaceEntry*>& chosen) {
    chosen.clear();
    for (int row = 0; row < designs_->count(); ++row) {
        if (designs_->item(row)->checkState() == Qt::Checked)
            chosen.push_back(&offered_[static_cast<std::size_t>(row)]);
    }
    if (chosen.size() < 2) {
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Для гонки отметьте в списке хотя бы два проекта."));
        return false;
    }
    return true;
}

// Builds a race at its starting state from copies of the chosen scenes, so playing it leaves
// offered_ unchanged. StartOrStop and ExportRace both use it, which gives the picture and the file
// the same settings. Returns null after a warning when a design cannot start.
std::unique_ptr<Race> RaceDialog::NewRace(const std::vector<const RaceEntry*>& chosen) {
    std::vector<Scene> scenes;
    for (const RaceEntry* entry : chosen)
        scenes.push_back(entry->scene);
    RunSettings settings;
    settings.SubStepSetting = subStepSetting_;
    settings.StiffnessText = stiffness_;
    settings.Threads = HardwareThreads();
    settings.Track = static_cast<TrackShape>(track_->currentIndex());
    auto race = std::make_unique<Race>(std::move(scenes), settings);
    // A negative index means that every design can start; otherwise it is a position in `chosen`,
    // whose order the scenes were given in.
    const int refused = race->FirstRefused();
    if (refused >= 0) {
        messages_.ShowWarning(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Проект «%1» не может выйти на старт: в нём нечему двигаться.")
                .arg(chosen[static_cast<std::size_t>(refused)]->name));
        return nullptr;
    }
    return race;
}

// One button does both jobs, told apart by whether the clock is running. A new start replaces the
// race shown rather than resuming it.
void RaceDialog::StartOrStop() {
    if (Racing()) {
        StopRace();
        return;
    }
    std::vector<const RaceEntry*> chosen;
    if (!ChooseDesigns(chosen))
        return;
    race_ = NewRace(chosen);
    if (!race_)
        return;
    // Names, lanes and camera must all belong to the new race before ShowRace draws with them.
    // That first drawing shows tick 0, before the clock has moved anything.
    names_.clear();
    for (const RaceEntry* entry : chosen)
        names_.push_back(entry->name);
    lanes_ = std::make_unique<RaceLanes>(race_->size());
    camera_ = FrameView{Camera{}, static_cast<TrackShape>(track_->currentIndex())};
    ShowRace();
    start_->setText(QStringLiteral("Стоп"));
    SetInputsEnabled(false);
    clock_->Start();
}

// Reached from the button, from the last tick and from reject, and harmless when no race is
// running. race_ is kept, so the last picture, the ranking and RaceTicks stay as they were.
void RaceDialog::StopRace() {
    clock_->Stop();
    start_->setText(QStringLiteral("Старт"));
    SetInputsEnabled(true);
}

// The start button is left out of the list, since it has to stay usable as Stop.
void RaceDialog::SetInputsEnabled(bool enabled) {
    // What the race plays stays as it started until it ends.
    for (QWidget* input :
         std::initializer_list<QWidget*>{designs_, addFile_, seconds_, step_, track_, export_})
        input->setEnabled(enabled);
}

// The step is drawn before the length is checked, so the final tick is on screen when the race
// stops.
void RaceDialog::RaceTick() {
    if (!race_)
        return;
    race_->Step();
    ShowRace();
    if (race_->Ticks() >= Ticks())
        StopRace();
}

// Draws the current tick and refills the ranking. LanesPicture also advances camera_, so each call
// moves the view on from the previous one.
void RaceDialog::ShowRace() {
    // At half size the lanes of a few designs fit beside the list.
    view_->setPixmap(QPixmap::fromImage(LanesPicture(*race_, names_, *lanes_, camera_, true)));

    const std::vector<RaceStanding> standings = race_->Standings();
    // Standings come in order of place, so the row gives the place while standing.entry gives the
    // lane. If lane 2 leads, row 0 shows place 1 with names_[2].
    ranking_->setRowCount(static_cast<int>(standings.size()));
    for (int row = 0; row < static_cast<int>(standings.size()); ++row) {
        const RaceStanding& standing = standings[static_cast<std::size_t>(row)];
        const LocomotionReport& r = standing.report;
        const QString cells[kColumns] = {
            QString::number(row + 1),
            names_[static_cast<std::size_t>(standing.entry)],
            Number(r.travelX),
            Number(r.meanSpeedX),
            Number(r.travelPerCycle),
            Number(r.peakStrain ? std::optional<double>(r.peakStrain->value) : std::nullopt, 3),
            r.firstWallTouch ? QStringLiteral("такт %1").arg(r.firstWallTouch->tick)
                             : QStringLiteral("—"),
            QString::fromStdString(StateHashText(standing.hash)),
        };
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = ranking_->item(row, column);
            // A cell's item is created the first time and then reused with new text, which spares
            // allocating the whole table at every tick.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                ranking_->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
    status_->setText(QStringLiteral("Такт %1 из %2").arg(race_->Ticks()).arg(Ticks()));
}
