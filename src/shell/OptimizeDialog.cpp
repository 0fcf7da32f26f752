/*
 * Runs a timing search on a worker thread and shows its progress, its result and replays of the
 * timings it found. Start copies the inputs into running_ and launches the worker, which reports
 * each generation through a queued signal and leaves its outcome in result_ and bestRun_ before
 * searchEnded. SearchEnded joins the thread, and only then may the dialog read that outcome. A
 * joinable worker_ is what counts as searching, so the methods that use the result test
 * Searching() first. Preview and apply both take their vector from ChosenTiming.
 */
#include "OptimizeDialog.h"

#include "ChartAxis.h"
#include "OptimizeFrontChart.h"
#include "OptimizeKeptList.h"
#include "OptimizePreview.h"
#include "OptimizeTexts.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// A score a finite run can reach; kWorstScore marks runs that blew up.
bool Plottable(double score) {
    // isfinite also turns away the NaN that stands for a missing mean. The cut lies at half of
    // kWorstScore and not at the value itself, so scores merely close to it stay off the chart
    // too; one such point would flatten the rest of the curve.
    return std::isfinite(score) && score > kWorstScore / 2;
}

} // namespace

// The scene is copied and the muscle links are taken from it once. Both members are const, so the
// worker can read them without a lock, and later edits of the caller's scene do not reach an open
// dialog.
OptimizeDialog::OptimizeDialog(const Scene& base, int subStepSetting, float stiffness,
                               TrackShape track, std::function<void(const TimingChoice&)> apply,
                               QWidget* parent)
    : QDialog(parent), base_(base), subStepSetting_(subStepSetting), stiffness_(stiffness),
      track_(track), muscles_(MuscleLinks(base.design)), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("frmOptimize"));
    setWindowTitle(QStringLiteral("Подбор мышц"));

    objective_ = new QComboBox(this);
    objective_->setObjectName(QStringLiteral("OptimizeObjective"));
    // In the order of TimingObjective.
    objective_->addItems({QStringLiteral("вправо"), QStringLiteral("влево"),
                          QStringLiteral("в любую сторону"), QStringLiteral("высота прыжка")});
    seconds_ = new QSpinBox(this);
    seconds_->setObjectName(QStringLiteral("OptimizeSeconds"));
    seconds_->setRange(1, 120);
    // Ticks are turned into whole seconds here, and Start multiplies them back, so the length of a
    // run is always a whole number of seconds.
    seconds_->setValue(kDefaults.OptimizeTicks / kTicksPerSecond);
    seconds_->setSuffix(QStringLiteral(" с"));
    budget_ = new QSpinBox(this);
    budget_->setObjectName(QStringLiteral("OptimizeBudget"));
    budget_->setRange(2, 1000000);
    budget_->setSingleStep(100);
    budget_->setValue(1000);
    seed_ = new QSpinBox(this);
    seed_->setObjectName(QStringLiteral("OptimizeSeed"));
    seed_->setRange(0, std::numeric_limits<int>::max());
    rateToo_ = new QCheckBox(QStringLiteral("подбирать и частоту мышц"), this);
    rateToo_->setObjectName(QStringLiteral("OptimizeRateToo"));
    islands_ = new QSpinBox(this);
    islands_->setObjectName(QStringLiteral("OptimizeIslands"));
    islands_->setRange(1, 256);
    islands_->setValue(TimingSearchOptions{}.islands);
    algorithm_ = new QComboBox(this);
    algorithm_->setObjectName(QStringLiteral("OptimizeAlgorithm"));
    // Each entry carries its enum value as item data, so the order of this list is free. The
    // objective box has no such data: Start casts its index, which ties its entries to the order
    // of the enum.
    for (const TimingAlgorithm algorithm : TimingAlgorithms()) {
        algorithm_->addItem(QString::fromLatin1(TimingAlgorithmName(algorithm)),
                            static_cast<int>(algorithm));
    }
    algorithm_->setCurrentIndex(
        algorithm_->findData(static_cast<int>(TimingSearchOptions{}.algorithm)));
    upright_ = new QCheckBox(QStringLiteral("прогон кончается, если тело перевернулось"), this);
    upright_->setObjectName(QStringLiteral("OptimizeUpright"));
    effort_ = new QCheckBox(QStringLiteral("против усилия мышц (фронт)"), this);
    effort_->setObjectName(QStringLiteral("OptimizeEffort"));

    // The track is the window's; the dialog only says which it is.
    auto* trackText = new QLabel(track == TrackShape::Long
                                     ? QStringLiteral("длинная дорожка (Вид → Длинная дорожка)")
                                     : QStringLiteral("арена"),
                                 this);
    trackText->setObjectName(QStringLiteral("OptimizeTrack"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Дорожка:"), trackText);
    form->addRow(QStringLiteral("Цель:"), objective_);
    form->addRow(QStringLiteral("Длина прогона:"), seconds_);
    form->addRow(QStringLiteral("Прогонов:"), budget_);
    form->addRow(QStringLiteral("Зерно:"), seed_);
    form->addRow(QString(), rateToo_);
    form->addRow(QStringLiteral("Островов:"), islands_);
    form->addRow(QStringLiteral("Алгоритм:"), algorithm_);
    form->addRow(QString(), upright_);
    form->addRow(QString(), effort_);

    bestSeries_ = new QLineSeries;
    bestSeries_->setName(QStringLiteral("лучший"));
    meanSeries_ = new QLineSeries;
    meanSeries_->setName(QStringLiteral("средний"));
    auto* chart = new QChart;
    chart->addSeries(bestSeries_);
    chart->addSeries(meanSeries_);
    generationAxis_ = new QValueAxis;
    generationAxis_->setTitleText(QStringLiteral("поколение"));
    SetRoundRange(generationAxis_, 0, 1, true);
    scoreAxis_ = new QValueAxis;
    scoreAxis_->setTitleText(QStringLiteral("результат"));
    SetRoundRange(scoreAxis_, 0, 1, false);
    chart->addAxis(generationAxis_, Qt::AlignBottom);
    chart->addAxis(scoreAxis_, Qt::AlignLeft);
    // A series can be attached only to axes the chart already has, so this follows addSeries and
    // addAxis. Both series share the two axes and are therefore drawn to one scale.
    for (QLineSeries* series : {bestSeries_, meanSeries_}) {
        series->attachAxis(generationAxis_);
        series->attachAxis(scoreAxis_);
    }
    auto* view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("OptimizeChart"));
    view->setMinimumSize(480, 280);

    // Beside the chart, hidden until the first Просмотр.
    preview_ = new OptimizePreview(this);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("OptimizeProgress"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so the idle bar gets 0 to 1.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("OptimizeResult"));
    status_->setWordWrap(true);

    start_ = new QPushButton(QStringLiteral("Начать"), this);
    start_->setObjectName(QStringLiteral("OptimizeStart"));
    applyButton_ = new QPushButton(QStringLiteral("Применить"), this);
    applyButton_->setObjectName(QStringLiteral("OptimizeApply"));
    applyButton_->setEnabled(false);
    previewButton_ = new QPushButton(QStringLiteral("Просмотр"), this);
    previewButton_->setObjectName(QStringLiteral("OptimizePreview"));
    previewButton_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("OptimizeClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(previewButton_);
    buttons->addWidget(applyButton_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(view, 1);
    pictures->addWidget(preview_);
    keptList_ = new OptimizeKeptList(this);
    keptList_->setObjectName(QStringLiteral("OptimizeKept"));
    keptList_->setMaximumWidth(200);
    pictures->addWidget(keptList_);
    frontChart_ = new OptimizeFrontChart(this);
    frontChart_->setObjectName(QStringLiteral("OptimizeFront"));
    frontChart_->setMinimumSize(320, 280);
    // Stays hidden until a search ends with a front; Start hides it again.
    frontChart_->hide();
    pictures->addWidget(frontChart_);
    layout->addLayout(pictures, 1);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, &OptimizeDialog::StartOrStop);
    connect(applyButton_, &QPushButton::clicked, this, &OptimizeDialog::ApplyBest);
    connect(previewButton_, &QPushButton::clicked, this, &OptimizeDialog::PreviewOrStop);
    // A replay can end by itself, without a click on the button, so the text is put back from the
    // signal as well.
    connect(preview_, &OptimizePreview::ended, this,
            [this] { previewButton_->setText(QStringLiteral("Просмотр")); });
    connect(close, &QPushButton::clicked, this, &OptimizeDialog::reject);
    connect(frontChart_, &OptimizeFrontChart::pointChosen, this, &OptimizeDialog::ChooseFrontPoint);
    // A generation selected in the list takes over from a front point.
    connect(keptList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!keptList_->selectedItems().isEmpty())
            chosenFront_ = -1;
    });
    // The signal is emitted on the worker's thread. The queued connection moves the slot to the
    // dialog's thread, the only one that may touch the widgets.
    connect(this, &OptimizeDialog::generationReached, this, &OptimizeDialog::ShowGeneration,
            Qt::QueuedConnection);
    // This one has to be queued for a further reason: SearchEnded joins the worker, and a direct
    // call would have the thread join itself.
    connect(this, &OptimizeDialog::searchEnded, this, &OptimizeDialog::SearchEnded,
            Qt::QueuedConnection);
}

// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program, so the thread has to be joined before the members go.
OptimizeDialog::~OptimizeDialog() {
    StopReplay();
    StopAndWait();
}

// The worker is joined here, yet its searchEnded may still wait in the event queue. SearchEnded
// then runs after the join, which is why it tests joinable() itself.
void OptimizeDialog::reject() {
    StopReplay();
    StopAndWait();
    QDialog::reject();
}

// One button does both jobs. Searching() stays true until SearchEnded has joined the thread, so a
// second search cannot start while the first one's outcome is still on its way.
void OptimizeDialog::StartOrStop() {
    if (Searching()) {
        // The search ends after the generation that runs; searchEnded gives the button back.
        stop_ = true;
        start_->setEnabled(false);
        return;
    }
    Start();
}

void OptimizeDialog::Start() {
    // The replay plays the options of the last search; they are about to change.
    StopReplay();
    // Starting from defaults keeps nothing of an earlier search. running_ stays as it is after the
    // search, and replays, ApplyBest and KeptDesigns read it instead of the inputs, which the user
    // may have changed by then.
    running_ = {};
    running_.run.ticks = seconds_->value() * kTicksPerSecond;
    running_.run.subStepSetting = subStepSetting_;
    running_.run.stiffness = stiffness_;
    running_.run.track = track_;
    running_.run.objective = static_cast<TimingObjective>(objective_->currentIndex());
    running_.run.rateToo = rateToo_->isChecked();
    running_.budget = budget_->value();
    running_.seed = static_cast<std::uint32_t>(seed_->value());
    running_.islands = islands_->value();
    running_.run.upright = upright_->isChecked();
    running_.run.effort = effort_->isChecked();
    running_.algorithm = static_cast<TimingAlgorithm>(algorithm_->currentData().toInt());
    running_.threads = HardwareThreads(); // the cores this process may run on

    bestSeries_->clear();
    meanSeries_->clear();
    // The old vectors have to go before the thread starts, because the worker adds to this same
    // list.
    keptList_->Forget();
    chosenFront_ = -1;
    frontChart_->SetFront({});
    frontChart_->hide();
    // lowest_ and highest_ need no reset: the first point plotted after this overwrites both.
    anyPoint_ = false;
    SetRoundRange(generationAxis_, 0, 1, true);
    SetRoundRange(scoreAxis_, 0, 1, false);
    progress_->setRange(0, budget_->value());
    progress_->setValue(0);
    status_->setText(QStringLiteral("Идёт подбор..."));
    SetInputsEnabled(false);
    // Stays off until SearchEnded finds a best vector, so a failed search leaves both buttons
    // disabled.
    SetResultEnabled(false);
    start_->setText(QStringLiteral("Стоп"));

    // Has to be cleared before the thread starts. A true left by an earlier stop would end the new
    // search at its first report.
    stop_ = false;
    // The worker reads only base_, muscles_ and its own copy of the options, none of which
    // change while it runs, and hands everything back through the queued signals.
    worker_ = std::thread([this, options = running_] {
        TimingSearchResult result;
        TimingRunResult bestRun;
        try {
            result = OptimizeTiming(base_, options, [this](const GenerationReport& report) {
                // The vector is stored before the signal is emitted, so ListNew finds it by the
                // time ShowGeneration runs.
                if (!report.generationBest.empty())
                    keptList_->Keep(report.generation, report.generationBestScore,
                                    report.generationBest);
                emit generationReached(report.generation, report.evaluations, report.best,
                                       report.mean);
                // Returning false asks the search to end, so a stop takes effect at the next
                // report and not in the middle of a generation.
                return !stop_.load();
            });
            // The best vector is played once more, for the motion text in the status line. This is
            // done on the worker so that the window does not freeze, and it happens after a
            // stopped search too.
            if (result && !result.best.empty())
                bestRun = PlayCandidate(base_, options.run, muscles_, result.best);
        } catch (const std::exception& error) {
            // An exception leaving the thread function would end the program, so it becomes a
            // failed result whose reason SearchEnded shows. This covers the closing run as well,
            // and a result found before it threw is dropped.
            result = {};
            result.failure = Failure{error.what()};
        }
        // No lock guards these two members. They are written before the signal, and the join in
        // SearchEnded makes the writes visible to the dialog's thread.
        result_ = std::move(result);
        bestRun_ = bestRun;
        emit searchEnded();
    });
}

// Blocks the caller until the running generation has reported and the closing PlayCandidate is
// done. With no worker it only sets stop_, which Start clears again.
void OptimizeDialog::StopAndWait() {
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void OptimizeDialog::ShowGeneration(int generation, qint64 evaluations, double best, double mean) {
    keptList_->ListNew();
    // QProgressBar ignores a value outside its range, so the count is capped: 1008 evaluations on
    // a budget of 1000 show as 1000.
    progress_->setValue(static_cast<int>(std::min<qint64>(evaluations, progress_->maximum())));
    const auto plot = [this, generation](QLineSeries* series, double score) {
        if (!Plottable(score))
            return;
        series->append(generation, score);
        // Both curves feed the same two bounds, so the score axis has room for best and mean
        // alike. The first point sets both bounds, which keeps stale values out.
        lowest_ = anyPoint_ ? std::min(lowest_, score) : score;
        highest_ = anyPoint_ ? std::max(highest_, score) : score;
        anyPoint_ = true;
    };
    plot(bestSeries_, best);
    plot(meanSeries_, mean);
    // At generation 0 the range would be empty, so the axis reaches at least to 1.
    SetRoundRange(generationAxis_, 0, std::max(1, generation), true);
    if (anyPoint_) {
        // Five percent of the spread, but at least 1: scores from 10 to 110 give a margin of 5 and
        // ask for 5 to 115, while a single score of 7 asks for 6 to 8 and not for an empty range.
        const double margin = std::max(1.0, (highest_ - lowest_) * 0.05);
        SetRoundRange(scoreAxis_, lowest_ - margin, highest_ + margin, false);
    }
    if (Plottable(best))
        status_->setText(QStringLiteral("Поколение %1, лучший результат %2")
                             .arg(generation)
                             .arg(ScoreText(best)));
}

void OptimizeDialog::SearchEnded() {
    // Comes first, since the join is what makes result_ readable and Searching() false. The thread
    // may already have been joined by StopAndWait.
    if (worker_.joinable())
        worker_.join();
    start_->setText(QStringLiteral("Начать"));
    start_->setEnabled(true);
    SetInputsEnabled(true);
    // On failure there is a reason but no usable vector, so the method leaves before it reads any
    // scores.
    if (!result_) {
        status_->setText(QStringLiteral("Подбор не удался: %1")
                             .arg(QString::fromStdString(result_.failure->reason)));
        return;
    }
    progress_->setValue(
        static_cast<int>(std::min<std::int64_t>(result_.evaluations, progress_->maximum())));
    // What the best timing does, from the run played for it: its score, and how far the centre
    // of mass went before the run ended (at the run's length or the first wall touch).
    status_->setText(
        QStringLiteral("%1 лучший результат %2 (у текущей настройки %3) после %4 прогонов. %5")
            .arg(result_.stopped ? QStringLiteral("Остановлено:") : QStringLiteral("Готово:"),
                 ScoreText(result_.bestScore), ScoreText(result_.startScore))
            .arg(result_.evaluations)
            .arg(RunMotionText(bestRun_.report)));
    // A search can succeed and still have no best vector; there is then nothing to preview or
    // apply.
    SetResultEnabled(!result_.best.empty());
    if (!result_.front.empty()) {
        frontChart_->SetFront(result_.front);
        frontChart_->show();
    }
}

void OptimizeDialog::ChooseFrontPoint(int index) {
    if (Searching() || index < 0 || static_cast<std::size_t>(index) >= result_.front.size())
        return;
    // Clearing the selection fires itemSelectionChanged, whose handler resets chosenFront_ only
    // when something is selected, so the index set next survives.
    keptList_->clearSelection();
    chosenFront_ = index;
    // The running replay plays the former choice, so it is ended and a new one begins with the
    // point just clicked.
    StopReplay();
    StartReplay();
}

void OptimizeDialog::ApplyBest() {
    if (Searching() || !result_ || result_.best.empty())
        return;
    StopReplay();
    // rateToo comes from the options the search ran with, not from the check box. It decides the
    // layout of the vector, and the box may have been switched since.
    apply_({muscles_, running_.run.rateToo, ChosenTiming()});
    accept();
}

// A clicked front point wins, then a selected generation, then the best found: with chosenFront_
// at 2 and five points, the third point's vector is returned. The reference leads into result_ or
// the kept list, so it must not be held across the next Start.
const std::vector<double>& OptimizeDialog::ChosenTiming() const {
    if (chosenFront_ >= 0 && static_cast<std::size_t>(chosenFront_) < result_.front.size())
        return result_.front[static_cast<std::size_t>(chosenFront_)].x;
    const std::vector<double>* kept = keptList_->Selected();
    return kept ? *kept : result_.best;
}

double OptimizeDialog::KeptScore(int row) const {
    return keptList_->Score(row);
}

// Works on a copy of the kept list taken under its lock, so a running search can go on adding.
// Each design starts from the untouched base_.design, so no generation's values leak into the
// next.
std::vector<OptimizeDialog::KeptDesign> OptimizeDialog::KeptDesigns() const {
    std::vector<KeptDesign> designs;
    for (const OptimizeKeptList::Kept& kept : keptList_->KeptSoFar()) {
        KeptDesign design{kept.generation, kept.score, base_.design};
        ApplyVariables(design.design, muscles_, running_.run.rateToo, kept.x);
        designs.push_back(std::move(design));
    }
    return designs;
}

double OptimizeDialog::ReplayScore() const {
    return preview_->Score();
}

void OptimizeDialog::SetInputsEnabled(bool enabled) {
    // Has to name each control that Start reads; one left out could be changed while the search
    // runs.
    for (QWidget* input :
         std::initializer_list<QWidget*>{objective_, seconds_, budget_, seed_, rateToo_, islands_,
                                         algorithm_, upright_, effort_})
        input->setEnabled(enabled);
}

void OptimizeDialog::SetResultEnabled(bool enabled) {
    applyButton_->setEnabled(enabled);
    previewButton_->setEnabled(enabled);
}

bool OptimizeDialog::Replaying() const {
    return preview_->Replaying();
}

void OptimizeDialog::PreviewOrStop() {
    if (Replaying()) {
        StopReplay();
        preview_->StopAndSay();
        return;
    }
    StartReplay();
}

void OptimizeDialog::StartReplay() {
    if (Searching() || !result_ || result_.best.empty())
        return;
    // The button turns into a stop button only if the preview really started.
    if (preview_->Start(base_, running_.run, muscles_, ChosenTiming()))
        previewButton_->setText(QStringLiteral("Остановить"));
}

void OptimizeDialog::StopReplay() {
    // Also works when nothing plays, so callers use it without asking first.
    preview_->Stop();
    previewButton_->setText(QStringLiteral("Просмотр"));
}
