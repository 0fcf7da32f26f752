// Функции → Гонка: the current design, a result the muscle search kept and a file race in lanes
// with the ranking beside them, each design playing the run the runner plays of it, the window
// left as it was; the export writes the lanes as an animation.

#include "form1_support.h"

#include "edit/DesignHistory.h"
#include "project/DesignFile.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "shell/RaceDialog.h"
#include "sim/SimulationRun.h"
#include "sim/StateHash.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>

#include <gif_lib.h>

namespace {

template <typename T> T* In(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromUtf8(name));
}

QDialog* OpenFromMenu(Harness& h, const char* item, const char* dialog) {
    h.OpenMenu("Функции");
    h.action(item)->trigger();
    return h.window->findChild<QDialog*>(dialog);
}

// The hash a design's run from Play shows after `ticks` at the window's default settings.
QString RunHash(Scene scene, int ticks) {
    RandomSequence random;
    RunSettings settings;
    SimulationRun run(std::move(scene), random, settings);
    run.PlayTo(ticks);
    return QString::fromStdString(StateHashText(StateHash(run.scene().sim)));
}

} // namespace

class Form1RaceTest : public QObject {
    Q_OBJECT

  private slots:
    void designsRaceInLanesAndTheExportWritesThem() {
        Harness h;
        h.scene().design = WalkerScene().design;
        h.form().Draw();
        const Design before = h.scene().design;

        // A short search keeps its generations' best, which the race then offers.
        QDialog* search = OpenFromMenu(h, "mnuOptimize", "frmOptimize");
        QVERIFY(search);
        In<QSpinBox>(search, "OptimizeSeconds")->setValue(1);
        In<QSpinBox>(search, "OptimizeBudget")->setValue(64);
        QTest::mouseClick(In<QPushButton>(search, "OptimizeStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(In<QPushButton>(search, "OptimizeStart")->text() == "Начать",
                                 20000);
        search->close();

        QPointer<QDialog> race = OpenFromMenu(h, "mnuRace", "frmRace");
        QVERIFY(race && race->isVisible());
        auto* designs = In<QListWidget>(race, "RaceDesigns");
        QVERIFY(designs->count() >= 2);
        QCOMPARE(designs->item(0)->text(), QString("Текущий проект"));
        QCOMPARE(designs->item(0)->checkState(), Qt::Checked);
        QVERIFY(designs->item(1)->text().startsWith("Подбор мышц, поколение 0"));
        QCOMPARE(designs->item(1)->checkState(), Qt::Unchecked);

        // One design is no race.
        QTest::mouseClick(In<QPushButton>(race, "RaceStart"), Qt::LeftButton);
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(h.messages.texts[0].contains("хотя бы два"));

        const QString roller = QStringLiteral(BRUSVIT_EXAMPLES_DIR "/roller.sv2");
        h.files.openAnswer = roller;
        QTest::mouseClick(In<QPushButton>(race, "RaceAddFile"), Qt::LeftButton);
        QCOMPARE(designs->item(designs->count() - 1)->text(), QString("roller.sv2"));
        designs->item(1)->setCheckState(Qt::Checked);
        In<QSpinBox>(race, "RaceSeconds")->setValue(1);
        QTest::mouseClick(In<QPushButton>(race, "RaceStart"), Qt::LeftButton);
        QCOMPARE(In<QPushButton>(race, "RaceStart")->text(), QString("Стоп"));
        QVERIFY(!designs->isEnabled() && !In<QPushButton>(race, "RaceExport")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(In<QPushButton>(race, "RaceStart")->text() == "Старт", 20000);
        QCOMPARE(In<QLabel>(race, "RaceStatus")->text(), QString("Такт 64 из 64"));
        QVERIFY(designs->isEnabled() && In<QPushButton>(race, "RaceExport")->isEnabled());
        QVERIFY(!In<QLabel>(race, "RaceView")->pixmap().isNull());

        // Three rows, farthest first, each with the hash of its design's own run from Play.
        auto* ranking = In<QTableWidget>(race, "RaceRanking");
        QCOMPARE(ranking->rowCount(), 3);
        Scene rollerScene = h.scene();
        InstallDesign(rollerScene, LoadDesignFile(roller.toStdString()).design);
        const QString expected[] = {RunHash(h.scene(), 64), RunHash(rollerScene, 64)};
        QStringList hashes;
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(ranking->item(row, 0)->text(), QString::number(row + 1));
            if (row > 0)
                QVERIFY(QLocale().toDouble(ranking->item(row, 2)->text()) <=
                        QLocale().toDouble(ranking->item(row - 1, 2)->text()));
            const QString name = ranking->item(row, 1)->text();
            if (name == "Текущий проект")
                QCOMPARE(ranking->item(row, 7)->text(), expected[0]);
            if (name == "roller.sv2")
                QCOMPARE(ranking->item(row, 7)->text(), expected[1]);
            hashes << name;
        }
        QVERIFY(hashes.contains("Текущий проект") && hashes.contains("roller.sv2"));

        // The export: a frame every 4 ticks and the last, three lanes one above another.
        QTemporaryDir folder;
        const QString gifPath = folder.filePath("race.gif");
        h.files.animationAnswer = gifPath;
        QTest::mouseClick(In<QPushButton>(race, "RaceExport"), Qt::LeftButton);
        int error = 0;
        GifFileType* gif = DGifOpenFileName(gifPath.toUtf8().constData(), &error);
        QVERIFY(gif != nullptr);
        QCOMPARE(DGifSlurp(gif), GIF_OK);
        QCOMPARE(gif->SWidth, 893);
        QCOMPARE(gif->SHeight, 3 * (11 + 649));
        QCOMPARE(gif->ImageCount, 64 / 4 + 1);
        DGifCloseFile(gif, &error);
        QCOMPARE(h.messages.texts.size(), 1);

        // Отмена in the progress dialog leaves no file.
        In<QSpinBox>(race, "RaceSeconds")->setValue(600);
        h.files.animationAnswer = folder.filePath("cancelled.gif");
        ShowWatcher cancel("RaceExportProgress", [](QWidget* progress) {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        QTest::mouseClick(In<QPushButton>(race, "RaceExport"), Qt::LeftButton);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"race.gif"}));
        QCOMPARE(h.messages.texts.size(), 1);

        // The window's design and state are as they were.
        QVERIFY(SameDesign(h.scene().design, before));
        QCOMPARE(h.scene().Editing, kTrue);
        race->close();
        QTRY_VERIFY(race.isNull());
    }

    // The Дорожка box starts at the window's track, and the race runs there.
    void theRaceStartsOnTheWindowsTrack() {
        for (const bool longTrack : {true, false}) {
            Harness h;
            h.OpenMenu("Вид");
            if (h.action("mnuTrackLong")->isChecked() != longTrack)
                h.action("mnuTrackLong")->trigger();
            QPointer<QDialog> race = OpenFromMenu(h, "mnuRace", "frmRace");
            QVERIFY(race);
            QCOMPARE(In<QComboBox>(race, "RaceTrack")->currentText(),
                     longTrack ? QString("длинная дорожка") : QString("арена"));
            race->close();
        }
    }

    // The bridge stands still but drifts back by a hair: its row reads as no move, never
    // "-0,00".
    void aStillDesignReadsAsNoMove() {
        Harness h;
        h.scene().design = WalkerScene().design;
        h.form().Draw();
        QPointer<QDialog> race = OpenFromMenu(h, "mnuRace", "frmRace");
        QVERIFY(race);
        h.files.openAnswer = QStringLiteral(BRUSVIT_EXAMPLES_DIR "/bridge.sv2");
        QTest::mouseClick(In<QPushButton>(race, "RaceAddFile"), Qt::LeftButton);
        In<QSpinBox>(race, "RaceSeconds")->setValue(6);
        QTest::mouseClick(In<QPushButton>(race, "RaceStart"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(In<QPushButton>(race, "RaceStart")->text() == "Старт", 30000);
        auto* ranking = In<QTableWidget>(race, "RaceRanking");
        QCOMPARE(ranking->item(1, 1)->text(), QString("bridge.sv2"));
        for (const int column : {2, 3}) {
            const QString cell = ranking->item(1, column)->text();
            QVERIFY2(QLocale().toDouble(cell) == 0 && !cell.startsWith("-"), qPrintable(cell));
        }
        race->close();
    }

    // What the race refuses is a warning that loses nothing: a file that does not load adds no
    // row and unticks none, a design with nothing to move starts no race and asks for no file,
    // and a GIF that cannot be written says why.
    void refusalsAreWarningsThatLoseNothing() {
        Harness h;
        h.scene().design = EmptyScene().design;
        h.form().Draw();
        QPointer<QDialog> race = OpenFromMenu(h, "mnuRace", "frmRace");
        QVERIFY(race);
        auto* designs = In<QListWidget>(race, "RaceDesigns");
        h.files.openAnswer = QStringLiteral(BRUSVIT_EXAMPLES_DIR "/roller.sv2");
        QTest::mouseClick(In<QPushButton>(race, "RaceAddFile"), Qt::LeftButton);
        QCOMPARE(designs->count(), 2);

        QTemporaryDir folder;
        QFile broken(folder.filePath("broken.sv2"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a design");
        broken.close();
        h.files.openAnswer = broken.fileName();
        QTest::mouseClick(In<QPushButton>(race, "RaceAddFile"), Qt::LeftButton);
        QCOMPARE(h.messages.warnings.size(), 1);
        QVERIFY(h.messages.warnings[0].contains("broken.sv2"));
        QCOMPARE(designs->count(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(designs->item(row)->checkState(), Qt::Checked);

        // The current design has no points.
        QTest::mouseClick(In<QPushButton>(race, "RaceStart"), Qt::LeftButton);
        QCOMPARE(h.messages.warnings.size(), 2);
        QVERIFY(h.messages.warnings[1].contains("«Текущий проект»"));
        QCOMPARE(In<QPushButton>(race, "RaceStart")->text(), QString("Старт"));
        QVERIFY(designs->isEnabled());
        h.files.animationAnswer = folder.filePath("race.gif");
        const int asked = h.files.animations;
        QTest::mouseClick(In<QPushButton>(race, "RaceExport"), Qt::LeftButton);
        QCOMPARE(h.messages.warnings.size(), 3);
        QCOMPARE(h.files.animations, asked);

        // Two designs that move, and a folder where the GIF should go.
        h.files.openAnswer = QStringLiteral(BRUSVIT_EXAMPLES_DIR "/walker.sv2");
        QTest::mouseClick(In<QPushButton>(race, "RaceAddFile"), Qt::LeftButton);
        designs->item(0)->setCheckState(Qt::Unchecked);
        In<QSpinBox>(race, "RaceSeconds")->setValue(1);
        h.files.animationAnswer = folder.path();
        QTest::mouseClick(In<QPushButton>(race, "RaceExport"), Qt::LeftButton);
        QCOMPARE(h.messages.warnings.size(), 4);
        QVERIFY(h.messages.warnings[3].startsWith("Не удалось записать гонку"));
        QCOMPARE(h.messages.texts, h.messages.warnings);
        QVERIFY(QFileInfo(folder.path()).isDir());
        race->close();
    }
};

FORM1_TEST_MAIN(Form1RaceTest)
#include "form1_race.moc"
