// Файл → Экспорт анимации: the current design played headless into an animated GIF, the
// window's own state untouched; a cancelled or failed export leaves no file.

#include "form1_support.h"

#include <QDir>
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

    void onlyInTheEditor() {
        Harness h;
        QVERIFY(h.action("mnuExportAnimation")->isEnabled());
        h.ClickRed();
        QVERIFY(!h.action("mnuExportAnimation")->isEnabled());
    }
};

FORM1_TEST_MAIN(Form1ExportTest)
#include "form1_export.moc"
