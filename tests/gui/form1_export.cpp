// Файл → Экспорт анимации: the current design played headless into an animated GIF, the
// window's own state untouched; a cancelled or failed export leaves no file.

#include "form1_support.h"

#include "encode/GifWriter.h"
#include "sim/FrameSchedule.h"
#include "sim/RunObserver.h"
#include "sim/SimulationRun.h"
#include "view/AnimationFrame.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTimer>

#include <gif_lib.h>

namespace {

// Fills the export dialog in and confirms it as soon as it shows.
struct ExportAnswers {
    ExportAnswers(int seconds, int step)
        : watcher("frmExport", [seconds, step](QWidget* dialog) {
              dialog->findChild<QSpinBox*>("ExportSeconds")->setValue(seconds);
              dialog->findChild<QSpinBox*>("ExportStep")->setValue(step);
              // Once the dialog's own event loop runs, as a user's click would come.
              QPushButton* ok = dialog->findChild<QPushButton*>("OKButton");
              QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
          }) {}
    ShowWatcher watcher;
};

int GifFrames(const QString& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return -1;
    const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &error);
    return frames;
}

} // namespace

class Form1ExportTest : public QObject {
    Q_OBJECT

  private slots:
    void writesTheFramesAndLeavesTheWindowAsItWas() {
        QTemporaryDir dir;
        Harness h;
        const Harness::DesignCopy before = h.Design();
        h.files.animationAnswer = dir.filePath("block.gif");
        ExportAnswers answers(1, 8);
        h.action("mnuExportAnimation")->trigger();
        // Tick 0 and every 8th of the 64 ticks of one second.
        QCOMPARE(GifFrames(dir.filePath("block.gif")), 9);
        QVERIFY(h.messages.texts.isEmpty());
        QCOMPARE(h.Design(), before);
        QCOMPARE(h.label("Label6")->text(), QString("Режим Редактора"));
        QVERIFY(!h.action("Отменить")->isEnabled());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"block.gif"}));
    }

    void cancelAndFailureLeaveNoFile() {
        QTemporaryDir dir;
        Harness h;
        h.form().SetLoadProgressDelay(0);
        h.files.animationAnswer = dir.filePath("long.gif");
        ExportAnswers answers(60, 1);
        ShowWatcher cancel("ExportProgress", [](QWidget* progress) {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        h.action("mnuExportAnimation")->trigger();
        QVERIFY(h.messages.texts.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        h.files.animationAnswer = dir.filePath("no such folder/block.gif");
        h.action("mnuExportAnimation")->trigger();
        QCOMPARE(h.messages.texts.size(), 1);
        QCOMPARE(h.messages.texts[0], "Не удалось записать анимацию " +
                                          dir.filePath("no such folder/block.gif") +
                                          ": папка не найдена.");
    }

    // On the long track the export plays there and its frames follow the centre of mass: the
    // file is the one a run in process on the long track writes through NextFrameView, and the
    // block, put beyond the arena's view, is followed out there.
    void followsTheCentreOfMassOnTheLongTrack() {
        QTemporaryDir dir;
        Harness h;
        h.OpenMenu("Вид");
        h.action("mnuTrackLong")->trigger();
        for (ScenePoint& p : h.scene().design.Points)
            p.X += 300;
        h.form().Draw();
        h.files.animationAnswer = dir.filePath("long.gif");
        ExportAnswers answers(1, 16);
        h.action("mnuExportAnimation")->trigger();
        QVERIFY(h.messages.texts.isEmpty());

        RandomSequence random;
        RunSettings settings;
        settings.Track = TrackShape::Long;
        SimulationRun run(h.scene(), random, settings);
        RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
        PolygonPixels polygonScreen;
        GifWriter gif;
        QVERIFY(gif.Open(dir.filePath("expected.gif").toStdString(), pic.PixelWidth(),
                         pic.PixelHeight())
                    .ok());
        const FrameSchedule schedule(64, 16);
        FrameView view{Camera{}, TrackShape::Long};
        TickObserver frames([&](int tick, const Scene& played) {
            if (schedule.Shows(tick)) {
                view = NextFrameView(view, played);
                DrawAnimationFrame(played, pic, grafik, polygonScreen, view);
                pic.Refresh();
                gif.AddFrame(pic.ScreenPixels(), schedule.GifDelay(tick));
            }
            return true;
        });
        run.Observe(frames);
        run.PlayTo(64);
        QVERIFY(gif.Finish().ok());
        QVERIFY(view.camera.left > 130);
        QFile written(dir.filePath("long.gif")), expected(dir.filePath("expected.gif"));
        QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() == expected.readAll());

        h.OpenMenu("Вид");
        h.action("mnuTrackLong")->trigger();
    }

    void onlyInTheEditor() {
        Harness h;
        QVERIFY(h.action("mnuExportAnimation")->isEnabled());
        h.ClickRed();
        QVERIFY(!h.action("mnuExportAnimation")->isEnabled());
    }
};

FORM1_TEST_MAIN(Form1ExportTest)
#include "form1_export.moc"
