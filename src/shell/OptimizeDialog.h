#pragma once

// Функции → Подбор мышц: searches the phases and biases of the design's muscles (and, on
// request, the muscle clock rate) on a copy of the scene, on a thread of its own, and plots the
// best score of every generation as it comes. The window stays responsive meanwhile; Стоп or
// closing the dialog ends the search after the generation that runs. Просмотр plays the best
// candidate from Play in a picture of the dialog's own, on a copy, for as long as its run was
// scored. Применить hands the best timing found to the window, which writes it into the design
// as one undoable step. The list beside the chart keeps the best candidate of every generation;
// with one of them selected, Просмотр and Применить take it instead of the best found. Weighed
// against the muscles' effort, the search ends with its front in a chart of its own; a click on
// a point of it previews that timing, and Применить then writes it. The search, its replays and
// the preview play on the window's track; on the long track the preview follows the centre of
// mass as the window's view does.

#include "optimize/TimingOptimizer.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineSeries;
class OptimizeKeptList;
class OptimizePreview;
class OptimizeFrontChart;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QValueAxis;

// The timing Применить writes: the vector of the best candidate in the layout of VariablesOf
// for these muscles.
struct TimingChoice {
    std::vector<int> muscles;
    bool rateToo = false;
    std::vector<double> best;
};

class OptimizeDialog : public QDialog {
    Q_OBJECT

  public:
    // `base` is the window's scene in the editor (after start-up, with its settings);
    // `subStepSetting` and `stiffness` are the panel's, as Play would use them, and `track` the
    // window's (Вид → Длинная дорожка).
    OptimizeDialog(const Scene& base, int subStepSetting, float stiffness, TrackShape track,
                   std::function<void(const TimingChoice&)> apply, QWidget* parent = nullptr);
    // Stops a running search and waits for its thread; a replay ends.
    ~OptimizeDialog() override;

    bool Searching() const { return worker_.joinable(); }
    bool Replaying() const;
    // The score of the replay shown last, as the scorer has it so far; not a number before the
    // first Просмотр.
    double ReplayScore() const;
    // The score of the kept generation in row `row` of the list.
    double KeptScore(int row) const;
    // The design with each generation's best timing kept by the last search written in, and
    // that generation's number and score; none before a search.
    struct KeptDesign {
        int generation = 0;
        double score = 0;
        Design design;
    };
    std::vector<KeptDesign> KeptDesigns() const;

  signals:
    // From the search's thread, queued to the dialog's: one generation's report; `mean` is not
    // a number when the report carries none.
    void generationReached(int generation, qint64 evaluations, double best, double mean);
    void searchEnded();

  public slots:
    // Закрыть, Escape and the window's close button: the search stops first.
    void reject() override;

  private:
    void StartOrStop();
    void Start();
    void StopAndWait();
    void ShowGeneration(int generation, qint64 evaluations, double best, double mean);
    void SearchEnded();
    void ApplyBest();
    void SetInputsEnabled(bool enabled);
    // Просмотр and Применить: there is a best vector and no search runs.
    void SetResultEnabled(bool enabled);
    // The timing Просмотр and Применить take: the selected generation's, or the best found.
    const std::vector<double>& ChosenTiming() const;
    void ChooseFrontPoint(int index);

    // The replay of the chosen timing (OptimizePreview): Просмотр starts it afresh from Play,
    // Остановить ends it.
    void PreviewOrStop();
    void StartReplay();
    void StopReplay();

    const Scene base_;
    const int subStepSetting_;
    const float stiffness_;
    const TrackShape track_;
    const std::vector<int> muscles_;
    std::function<void(const TimingChoice&)> apply_;

    std::thread worker_;
    std::atomic<bool> stop_{false};
    // Written by the worker before searchEnded, read after joining it.
    TimingSearchResult result_;
    TimingRunResult bestRun_;
    TimingSearchOptions running_;
    double lowest_ = 0;
    double highest_ = 0;
    bool anyPoint_ = false;

    QComboBox* objective_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QSpinBox* budget_ = nullptr;
    QSpinBox* seed_ = nullptr;
    QCheckBox* rateToo_ = nullptr;
    QSpinBox* islands_ = nullptr;
    QComboBox* algorithm_ = nullptr;
    QCheckBox* upright_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLineSeries* bestSeries_ = nullptr;
    QLineSeries* meanSeries_ = nullptr;
    QValueAxis* generationAxis_ = nullptr;
    QValueAxis* scoreAxis_ = nullptr;
    OptimizeKeptList* keptList_ = nullptr;
    QCheckBox* effort_ = nullptr;
    OptimizeFrontChart* frontChart_ = nullptr;
    int chosenFront_ = -1; // the front point clicked last, while no kept generation is selected
    OptimizePreview* preview_ = nullptr;
};
