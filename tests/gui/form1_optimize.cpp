// Функции → Подбор мышц: the muscle-timing search on a thread of its own, its result written as
// one undoable step, Стоп or closing the dialog leaving the design as it was, and the replay of
// the best candidate playing a copy for as long as its run was scored.

#include "form1_support.h"

#include "edit/DesignHistory.h"
#include "optimize/TimingOptimizer.h"
#include "optimize/TimingRun.h"
#include "scene/SceneBuilders.h"
#include "shell/OptimizeDialog.h"
#include "shell/OptimizeFrontChart.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>

#include <cmath>

namespace {

// The small walker's design in the window's scene, as a load would put it there.
void InstallWalker(Harness& h) {
    h.scene().design = WalkerScene().design;
    h.form().Draw();
}

QDialog* OpenOptimize(Harness& h) {
    h.OpenMenu("Функции");
    h.action("mnuOptimize")->trigger();
    return h.window->findChild<QDialog*>("frmOptimize");
}

template <typename T> T* In(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromUtf8(name));
}

bool Idle(QDialog* dialog) {
    QPushButton* start = In<QPushButton>(dialog, "OptimizeStart");
    return start->isEnabled() && start->text() == "Начать";
}

// A search of two generations of runs of `seconds`, to its end; the replay has nothing to show
// while it runs.
void SearchBriefly(QDialog* dialog, int seconds) {
    In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(seconds);
    In<QSpinBox>(dialog, "OptimizeBudget")->setValue(128); // four islands of 16
    QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
    QVERIFY(!In<QPushButton>(dialog, "OptimizePreview")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
    QVERIFY(In<QPushButton>(dialog, "OptimizePreview")->isEnabled());
}

QImage PreviewPicture(QDialog* dialog) {
    return In<QLabel>(dialog, "OptimizePreviewView")->pixmap().toImage();
}

// Whether the picture shows anything on the scene view's light grey.
bool ShowsAnything(const QImage& picture) {
    const QRgb background = qRgb(224, 224, 224);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                return true;
    return false;
}

// The axes of a chart tick at round numbers: the range starts and ends on a tick, and the step
// is 1, 2 or 5 times a power of ten, at least 1 on an axis of generations.
void VerifyRoundTicks(QChart* chart) {
    for (QAbstractAxis* axis : chart->axes()) {
        auto* values = qobject_cast<QValueAxis*>(axis);
        QVERIFY(values);
        QCOMPARE(values->tickType(), QValueAxis::TicksDynamic);
        const double step = values->tickInterval();
        const double power = std::pow(10.0, std::floor(std::log10(step)));
        const double mantissa = std::round(step / power * 1e6) / 1e6;
        QVERIFY2(mantissa == 1 || mantissa == 2 || mantissa == 5, qPrintable(axis->titleText()));
        for (const double end : {values->min(), values->max()})
            QVERIFY2(std::fabs(end / step - std::round(end / step)) < 1e-6,
                     qPrintable(axis->titleText()));
        if (axis->titleText() == "поколение") {
            QVERIFY(step >= 1);
            QCOMPARE(values->labelFormat(), QString("%d"));
        }
    }
}

} // namespace

class Form1OptimizeTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutMusclesTheItemExplains() {
        Harness h;
        QVERIFY(OpenOptimize(h) == nullptr);
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(h.messages.texts[0].contains("нет ни одной мышцы"));
    }

    void aShortSearchIsAppliedAsOneUndoableStep() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(h.messages.texts.isEmpty());
        In<QComboBox>(dialog, "OptimizeObjective")->setCurrentIndex(0);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(1);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(192);
        In<QCheckBox>(dialog, "OptimizeRateToo")->setChecked(true);
        QPushButton* apply = In<QPushButton>(dialog, "OptimizeApply");
        QVERIFY(!apply->isEnabled());

        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QCOMPARE(In<QPushButton>(dialog, "OptimizeStart")->text(), QString("Стоп"));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QCOMPARE(In<QProgressBar>(dialog, "OptimizeProgress")->value(), 192);
        // Three generations of four islands of 16: the first populations and two more, the best
        // never falling.
        const auto* best = qobject_cast<QLineSeries*>(
            In<QChartView>(dialog, "OptimizeChart")->chart()->series().at(0));
        QCOMPARE(best->count(), 3);
        VerifyRoundTicks(In<QChartView>(dialog, "OptimizeChart")->chart());
        for (int i = 1; i < best->count(); ++i)
            QVERIFY(best->at(i).y() >= best->at(i - 1).y());
        QVERIFY(In<QLabel>(dialog, "OptimizeResult")->text().startsWith("Готово:"));
        QVERIFY(SameDesign(h.scene().design, before)); // nothing written before Применить

        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!SameDesign(h.scene().design, before));
        QCOMPARE(MuscleLinks(h.scene().design), MuscleLinks(before));
        QVERIFY(h.action("Отменить")->isEnabled());

        // It plays at once, and one undo gives back the design exactly.
        h.ClickRed();
        QVERIFY(h.scene().Editing != kTrue);
        h.ClickRed();
        // The window is active again once the dialog has gone, as a window manager makes it.
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QTest::keyClick(h.pic(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(!h.action("Отменить")->isEnabled());
    }

    // The islands, the algorithm and the upright rule reach the search: two islands of 16 play
    // 32 runs a generation, and the result is the one the same search finds outside the window
    // (and not the one it finds when bodies may turn over).
    void theIslandsTheAlgorithmAndTheUprightRuleReachTheSearch() {
        Harness h;
        InstallWalker(h);
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(1);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(64);
        In<QSpinBox>(dialog, "OptimizeSeed")->setValue(4);
        In<QSpinBox>(dialog, "OptimizeIslands")->setValue(2);
        auto* algorithm = In<QComboBox>(dialog, "OptimizeAlgorithm");
        algorithm->setCurrentIndex(algorithm->findText("xnes"));
        QVERIFY(algorithm->currentIndex() >= 0);
        In<QCheckBox>(dialog, "OptimizeUpright")->setChecked(true);
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QVERIFY(!In<QSpinBox>(dialog, "OptimizeIslands")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QVERIFY(In<QSpinBox>(dialog, "OptimizeIslands")->isEnabled());
        QCOMPARE(In<QProgressBar>(dialog, "OptimizeProgress")->value(), 64);
        const auto* best = qobject_cast<QLineSeries*>(
            In<QChartView>(dialog, "OptimizeChart")->chart()->series().at(0));
        QCOMPARE(best->count(), 2);

        TimingSearchOptions options;
        options.run.ticks = kTicksPerSecond;
        options.run.subStepSetting = kDefaults.SubStepSetting; // the panel at start-up
        options.run.stiffness = kDefaults.LinkStiffness;
        options.budget = 64;
        options.seed = 4;
        options.islands = 2;
        options.algorithm = TimingAlgorithm::NaturalEvolution;
        options.run.upright = true;
        const TimingSearchResult outside = OptimizeTiming(h.scene(), options);
        QVERIFY(outside.ok());
        QCOMPARE(best->at(1).y(), outside.bestScore);
        options.run.upright = false;
        QVERIFY(OptimizeTiming(h.scene(), options).bestScore != outside.bestScore);
    }

    // Every generation's best is listed; selected, it is what Просмотр replays, to the bit of
    // its score, and what Применить writes.
    void aKeptGenerationReplaysItsScoreAndIsApplied() {
        Harness h;
        InstallWalker(h);
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog);
        auto* optimize = qobject_cast<OptimizeDialog*>(dialog);
        QVERIFY(optimize);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(192);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(1);
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        auto* kept = In<QListWidget>(dialog, "OptimizeKept");
        QCOMPARE(kept->count(), 3); // the first populations of four islands and two generations
        QVERIFY(kept->item(0)->text().startsWith("0: "));

        for (const int row : {2, 0}) {
            kept->setCurrentRow(row);
            QPushButton* preview = In<QPushButton>(dialog, "OptimizePreview");
            QTest::mouseClick(preview, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(preview->text(), QString("Просмотр"), 10000);
            QCOMPARE(std::bit_cast<std::uint64_t>(optimize->ReplayScore()),
                     std::bit_cast<std::uint64_t>(optimize->KeptScore(row)));
        }
        // Row 0 is the first population's best; applied, the design plays it.
        const double first = optimize->KeptScore(0);
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeApply"), Qt::LeftButton);
        TimingRunSettings settings;
        settings.ticks = kTicksPerSecond;
        const std::vector<int> muscles = MuscleLinks(h.scene().design);
        std::vector<double> applied;
        for (const int m : muscles) {
            applied.push_back(h.scene().design.Links[m].MusclePhase);
            applied.push_back(h.scene().design.Links[m].MuscleBias);
        }
        QCOMPARE(PlayCandidate(h.scene(), settings, muscles, applied).score, first);
    }

    // On the long track (Вид → Длинная дорожка) the dialog says so, searches there and its best
    // replays to its score on that track; the preview follows the run as the window's view does.
    // The walker starts near the arena's right wall, where the arena's runs end at once.
    void onTheLongTrackTheBestReplaysItsScoreThere() {
        Harness h;
        InstallWalker(h);
        for (ScenePoint& p : h.scene().design.Points)
            p.X = p.PosX = p.GoalX = p.X + 95;
        h.form().Draw();
        h.OpenMenu("Вид");
        h.action("mnuTrackLong")->trigger();
        QVERIFY(h.action("mnuTrackLong")->isChecked());
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog);
        auto* optimize = qobject_cast<OptimizeDialog*>(dialog);
        QVERIFY(In<QLabel>(dialog, "OptimizeTrack")->text().startsWith("длинная дорожка"));
        SearchBriefly(dialog, 1);
        QPushButton* preview = In<QPushButton>(dialog, "OptimizePreview");
        QTest::mouseClick(preview, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(preview->text(), QString("Просмотр"), 10000);

        TimingSearchOptions options;
        options.run.ticks = kTicksPerSecond;
        options.budget = 128;
        options.run.track = TrackShape::Long;
        const TimingSearchResult outside = OptimizeTiming(h.scene(), options);
        QVERIFY(outside.ok());
        QCOMPARE(std::bit_cast<std::uint64_t>(optimize->ReplayScore()),
                 std::bit_cast<std::uint64_t>(outside.bestScore));
        options.run.track = TrackShape::Arena;
        QVERIFY(OptimizeTiming(h.scene(), options).bestScore != outside.bestScore);

        // The preview's last frame is the run's last state through the camera that followed it
        // from the arena's view.
        options.run.track = TrackShape::Long;
        CandidateRun run(h.scene(), options.run, MuscleLinks(h.scene().design), outside.best);
        FrameView view{Camera{}, TrackShape::Long};
        view = NextFrameView(view, run.scene());
        while (run.GoesOn()) {
            run.Tick();
            view = NextFrameView(view, run.scene());
        }
        QVERIFY(!view.camera.IsDefault());
        RasterSurface pic = MakeSceneViewSurface();
        RasterSurface grafik = MakeMusclePanelSurface();
        PolygonPixels polygonScreen;
        DrawAnimationFrame(run.scene(), pic, grafik, polygonScreen, view);
        pic.Refresh();
        const QImage frame(reinterpret_cast<const uchar*>(pic.ScreenPixels()), pic.PixelWidth(),
                           pic.PixelHeight(), pic.PixelWidth() * 4, QImage::Format_RGB32);
        const QImage shown = PreviewPicture(dialog);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 frame.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32));
    }

    // Against effort the search ends with its front drawn; a click on a point previews that
    // timing, to the bit of its score, and Применить writes it.
    void aClickOnTheFrontPreviewsAndAppliesThatTiming() {
        Harness h;
        InstallWalker(h);
        QDialog* dialog = OpenOptimize(h);
        auto* optimize = qobject_cast<OptimizeDialog*>(dialog);
        QVERIFY(optimize);
        auto* front = In<OptimizeFrontChart>(dialog, "OptimizeFront");
        QVERIFY(!front->isVisible());
        In<QCheckBox>(dialog, "OptimizeEffort")->setChecked(true);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(192);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(1);
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QVERIFY(front->isVisible());
        VerifyRoundTicks(front->chart());
        const int count = front->Points()->count();
        QVERIFY(count >= 2);

        // The last point: the least effort, the lowest score. The series reports the click in
        // chart values, a little off the point.
        const QPointF last = front->Points()->at(count - 1);
        emit front->Points()->clicked(last + QPointF(0.01, 0.01));
        QPushButton* preview = In<QPushButton>(dialog, "OptimizePreview");
        QCOMPARE(preview->text(), QString("Остановить"));
        QTRY_COMPARE_WITH_TIMEOUT(preview->text(), QString("Просмотр"), 10000);
        QCOMPARE(std::bit_cast<std::uint64_t>(optimize->ReplayScore()),
                 std::bit_cast<std::uint64_t>(last.y()));

        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeApply"), Qt::LeftButton);
        TimingRunSettings settings;
        settings.ticks = kTicksPerSecond;
        settings.effort = true;
        const std::vector<int> muscles = MuscleLinks(h.scene().design);
        std::vector<double> applied;
        for (const int m : muscles) {
            applied.push_back(h.scene().design.Links[m].MusclePhase);
            applied.push_back(h.scene().design.Links[m].MuscleBias);
        }
        const TimingRunResult played = PlayCandidate(h.scene(), settings, muscles, applied);
        QCOMPARE(std::bit_cast<std::uint64_t>(played.score),
                 std::bit_cast<std::uint64_t>(last.y()));
        QCOMPARE(std::bit_cast<std::uint64_t>(played.effort),
                 std::bit_cast<std::uint64_t>(last.x()));
    }

    void thePreviewPlaysTheScoredRunOnACopy() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QDialog* dialog = OpenOptimize(h);
        QVERIFY(dialog);
        QPushButton* preview = In<QPushButton>(dialog, "OptimizePreview");
        QVERIFY(!preview->isEnabled());
        QVERIFY(!In<QLabel>(dialog, "OptimizePreviewView")->isVisible());
        In<QCheckBox>(dialog, "OptimizeRateToo")->setChecked(true);
        SearchBriefly(dialog, 1);
        const std::uint64_t windowFrames = h.pic()->surface().ScreenVersion();

        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Остановить"));
        QVERIFY(In<QLabel>(dialog, "OptimizePreviewView")->isVisible());
        QVERIFY(In<QChartView>(dialog, "OptimizeChart")->isVisible());
        const QImage atPlay = PreviewPicture(dialog);
        QVERIFY(ShowsAnything(atPlay));

        // It ends by itself where the scorer ended the run: the travel and the time it shows are
        // those of the result line. The last frame stays.
        QTRY_COMPARE_WITH_TIMEOUT(preview->text(), QString("Просмотр"), 10000);
        const QImage last = PreviewPicture(dialog);
        QVERIFY(last != atPlay);
        const QString info = In<QLabel>(dialog, "OptimizePreviewInfo")->text();
        QVERIFY(info.startsWith("Просмотр окончен"));
        const QString motion = info.mid(info.indexOf("Центр масс:"));
        QVERIFY(motion.startsWith("Центр масс:"));
        QVERIFY(In<QLabel>(dialog, "OptimizeResult")->text().endsWith(motion));
        // The line sits below the picture, on one line, all of it shown.
        auto* view = In<QLabel>(dialog, "OptimizePreviewView");
        auto* line = In<QLabel>(dialog, "OptimizePreviewInfo");
        QVERIFY(!line->wordWrap());
        QTRY_VERIFY(line->width() >= line->fontMetrics().horizontalAdvance(info));
        QVERIFY(line->mapTo(dialog, QPoint(0, 0)).y() >=
                view->mapTo(dialog, QPoint(0, 0)).y() + view->height());
        QTest::qWait(100);
        QCOMPARE(PreviewPicture(dialog), last);

        // The window saw none of it.
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(h.scene().Editing == kTrue);
        QCOMPARE(h.pic()->surface().ScreenVersion(), windowFrames);
        QVERIFY(!h.action("Отменить")->isEnabled());

        QPushButton* apply = In<QPushButton>(dialog, "OptimizeApply");
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!SameDesign(h.scene().design, before));
        QVERIFY(h.action("Отменить")->isEnabled());
    }

    void thePreviewStopsOnItsButtonANewSearchAndClose() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QPointer<QDialog> dialog = OpenOptimize(h);
        QVERIFY(dialog);
        QPushButton* preview = In<QPushButton>(dialog, "OptimizePreview");
        SearchBriefly(dialog, 4);

        QTest::mouseClick(preview, Qt::LeftButton);
        const QImage atPlay = PreviewPicture(dialog);
        QTest::qWait(200);
        QCOMPARE(preview->text(), QString("Остановить"));
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Просмотр"));
        QVERIFY(
            In<QLabel>(dialog, "OptimizePreviewInfo")->text().startsWith("Просмотр остановлен"));
        const QImage stopped = PreviewPicture(dialog);
        QVERIFY(stopped != atPlay);
        QTest::qWait(100);
        QCOMPARE(PreviewPicture(dialog), stopped);

        // Again from Play.
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Остановить"));
        QCOMPARE(PreviewPicture(dialog), atPlay);

        // A new search ends the replay and takes Просмотр away until it is over.
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeStart"), Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Просмотр"));
        QVERIFY(!preview->isEnabled());
        QTest::qWait(100);
        QCOMPARE(PreviewPicture(dialog), atPlay);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);

        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Остановить"));
        QTest::mouseClick(In<QPushButton>(dialog, "OptimizeClose"), Qt::LeftButton);
        QCOMPARE(preview->text(), QString("Просмотр"));
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(!h.action("Отменить")->isEnabled());
    }

    void stopAndCloseLeaveTheDesignAsItWas() {
        Harness h;
        InstallWalker(h);
        const Design before = h.scene().design;
        QPointer<QDialog> dialog = OpenOptimize(h);
        QVERIFY(dialog);
        In<QSpinBox>(dialog, "OptimizeSeconds")->setValue(60);
        In<QSpinBox>(dialog, "OptimizeBudget")->setValue(1000000);
        QPushButton* start = In<QPushButton>(dialog, "OptimizeStart");
        auto* progress = In<QProgressBar>(dialog, "OptimizeProgress");

        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 20000);
        QTest::mouseClick(start, Qt::LeftButton); // Стоп
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dialog), 20000);
        QVERIFY(progress->value() < 1000000);
        QVERIFY(In<QLabel>(dialog, "OptimizeResult")->text().startsWith("Остановлено:"));
        QVERIFY(SameDesign(h.scene().design, before));

        // Closing during a search stops it and waits for it; the dialog goes, nothing changed.
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 20000);
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(SameDesign(h.scene().design, before));
        QVERIFY(!h.action("Отменить")->isEnabled());
        QVERIFY(h.messages.texts.isEmpty());
    }
};

FORM1_TEST_MAIN(Form1OptimizeTest)
#include "form1_optimize.moc"
