// Файл → Примеры: the example mechanisms listed under their Russian titles, and choosing one
// opening the design Загрузить opens from the same file, as a copy that no file holds: a save
// asks for a name and never writes into the example.

#include "form1_support.h"

#include "project/ProjectFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Flattens a menu into "objectName=caption" strings with "-" for a separator, so one comparison
// covers the order, names, captions and grouping of the entries.
QStringList Items(QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QString("-") : a->objectName() + "=" + a->text());
    return list;
}

QMenu* Examples(Harness& h) {
    return h.menu("mnuExamples");
}

// The design a file holds, in the form Harness::Design gives the window's.
Harness::DesignCopy FileDesign(const QString& path) {
    // Reads the file without any window, which gives the tests a reference that does not depend on
    // the form's own loading.
    const LoadResult loaded = LoadProjectFile(path.toStdString());
    Harness::DesignCopy copy;
    // Points become X, Y pairs and links become triples of both ends and the muscle flag, in file
    // order. Two points and one link give four numbers and three, and a mere reordering counts as
    // a difference.
    for (const ScenePoint& p : loaded.design.Points) {
        copy.points.push_back(p.X);
        copy.points.push_back(p.Y);
    }
    for (const SceneLink& l : loaded.design.Links) {
        copy.links.push_back(l.P1);
        copy.links.push_back(l.P2);
        copy.links.push_back(l.IsMuscle);
    }
    return copy;
}

} // namespace

class Form1ExamplesTest : public QObject {
    Q_OBJECT

  private slots:
    void listsTheExamplesAboveExit() {
        Harness h;
        // Opening the menu again lists the folder again, without a second submenu.
        // (The opening rule spells Save's caption without its space.)
        for (int opening = 0; opening < 2; ++opening) {
            h.OpenMenu("Файл");
            QCOMPARE(Items(h.menu("Файл")),
                     QStringList({"Новый=Новый", "-", "Загрузить2=Загрузить",
                                  "СохранитьПроект=СохранитьПроект",
                                  "СохранитьПроектКак2=Сохранить Проект Как...",
                                  "mnuExamples=Примеры", "mnuExportAnimation=Экспорт анимации...",
                                  "mnuExportPage=Экспорт веб-страницы...", "Выход=Выход"}));
            // The expected order is not alphabetical by file name, and the captions are titles
            // rather than names, so both are part of what is tested.
            QCOMPARE(Items(Examples(h)),
                     QStringList({"mnuExample_walker=Шагающий механизм",
                                  "mnuExample_crawler=Гусеница", "mnuExample_roller=Колесо",
                                  "mnuExample_jumper=Прыгун", "mnuExample_bridge=Мост"}));
        }
        QVERIFY(Examples(h)->isEnabled());
        // Each item names a project file of the folder found, one that loads.
        for (QAction* item : Examples(h)->actions()) {
            const QString path = item->data().toString();
            // absolutePath drops the file name from the item's path, while absoluteFilePath keeps
            // the whole folder path, so both sides name the folder itself.
            QCOMPARE(QFileInfo(path).absolutePath(),
                     QFileInfo(h.form().ExampleFolder()).absoluteFilePath());
            QVERIFY2(LoadProjectFile(path.toStdString()).ok(), qPrintable(path));
        }
    }

    void choosingOneOpensACopyOfIt() {
        Harness byExample;
        byExample.OpenMenu("Файл");
        // The example items are filled in when the menu opens, so OpenMenu has to come before the
        // item is looked up.
        QAction* walker = byExample.action("mnuExample_walker");
        const QString path = walker->data().toString();
        // Taken before the trigger, as the state that undo must bring back at the end.
        const Harness::DesignCopy block = byExample.Design();
        walker->trigger();

        Harness byLoad;
        // The second window gets the same path as the answer to its file dialog, so the two differ
        // only in the way the file was opened.
        byLoad.files.openAnswer = path;
        byLoad.action("Загрузить2")->trigger();

        QCOMPARE(byExample.files.opens, 0); // no file dialog
        QVERIFY(byExample.messages.texts.isEmpty());
        QCOMPARE(byExample.Design(), FileDesign(path));
        QCOMPARE(byExample.Design(), byLoad.Design());
        // The design copy that FileDesign fills holds points and links only, so the muscle rate
        // needs its own comparison.
        QCOMPARE(byExample.scene().design.MuscleRate, byLoad.scene().design.MuscleRate);
        QCOMPARE(byLoad.form().windowTitle(), QString("walker.sv2 - Брусвит"));
        QCOMPARE(byExample.form().windowTitle(), QString("walker.sv2 (пример) - Брусвит"));
        // The caption shows the file's name, yet no current file is set; this is what makes a
        // later save ask for a name.
        QVERIFY(!byExample.form().currentFile().isSet());
        // Unsaved, as a new design with content: the recovery file keeps it.
        QVERIFY(!byLoad.form().HasUnsavedChanges());
        QVERIFY(byExample.form().HasUnsavedChanges());
        // The recovery file is not expected at once, so the test keeps the event loop running
        // until it appears, for at most five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(byExample.form().RecoveryFilePath()), 5000);

        // One undo step takes it back to the design and caption before.
        QVERIFY(byExample.action("Отменить")->isEnabled());
        byExample.action("Отменить")->trigger();
        QCOMPARE(byExample.Design(), block);
        QCOMPARE(byExample.form().windowTitle(), QString("Брусвит"));
        // With undo disabled again, opening the example is shown to have added one step and no
        // more.
        QVERIFY(!byExample.action("Отменить")->isEnabled());
        QVERIFY(!byExample.form().HasUnsavedChanges());
    }

    void savingACopyAsksForANameAndLeavesTheExample() {
        QTemporaryDir dir;
        Harness h;
        h.OpenMenu("Файл");
        QAction* walker = h.action("mnuExample_walker");
        const QString example = walker->data().toString();
        QFile original(example);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes are kept for comparison after the saves, and the file is closed so that the
        // later open reads from its start again.
        const QByteArray bytes = original.readAll();
        original.close();
        // Writing the same bytes back would pass a comparison of contents; the modification time
        // is there to reveal it.
        const QDateTime modified = QFileInfo(example).lastModified();
        walker->trigger();

        // Cancelled: nothing written, the copy stays unsaved.
        h.action("СохранитьПроект")->trigger();
        // No answer has been set yet, so the chooser acts as if cancelled. The counter counts
        // requests for a name, not files written.
        QCOMPARE(h.files.saves, 1);
        QVERIFY(h.form().HasUnsavedChanges());
        QCOMPARE(h.form().windowTitle(), QString("walker.sv2 (пример) - Брусвит"));

        // A name given: the copy is that file now, and saved.
        h.files.saveAnswer = dir.filePath("mine.sv2");
        h.action("СохранитьПроект")->trigger();
        QCOMPARE(h.files.saves, 2);
        QCOMPARE(h.form().currentFile().path(), dir.filePath("mine.sv2").toStdString());
        QCOMPARE(h.form().windowTitle(), QString("mine.sv2 - Брусвит"));
        QVERIFY(!h.form().HasUnsavedChanges());
        // Compares the two files as loaded designs, not byte by byte, since the saved file need
        // not be laid out like the example.
        QCOMPARE(FileDesign(dir.filePath("mine.sv2")), FileDesign(example));

        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bytes);
        QCOMPARE(QFileInfo(example).lastModified(), modified);
        // The copy was unsaved for a while, so a recovery file may have been written; it must not
        // be left behind by the test.
        QFile::remove(h.form().RecoveryFilePath());
    }

    void anotherFileIsListedByItsNameAndRefusedAsLoadRefusesIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.sv2");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a project");
        file.close();

        Harness byExample;
        // The folder is changed before the menu opens, because opening is what lists it.
        byExample.form().SetExampleFolder(dir.path());
        byExample.OpenMenu("Файл");
        // This file has no title of its own, so the caption falls back to the name without its
        // extension: "damaged.sv2" gives "damaged".
        QCOMPARE(Items(Examples(byExample)), QStringList({"mnuExample_damaged=damaged"}));
        const Harness::DesignCopy block = byExample.Design();
        byExample.action("mnuExample_damaged")->trigger();

        Harness byLoad;
        byLoad.files.openAnswer = path;
        byLoad.action("Загрузить2")->trigger();

        QCOMPARE(byExample.messages.texts.size(), 1);
        QCOMPARE(byExample.messages.texts, byLoad.messages.texts);
        // The single text also appears among the warnings, so the refusal was shown as a failure
        // and not as a plain message.
        QCOMPARE(byExample.messages.warnings, byExample.messages.texts);
        // A refused file must leave the design, the caption and the current file as they were.
        QCOMPARE(byExample.Design(), block);
        QCOMPARE(byExample.form().windowTitle(), QString("Брусвит"));
        QVERIFY(!byExample.form().currentFile().isSet());
    }

    void disabledWithoutExamplesAndDuringAnimation() {
        QTemporaryDir empty;
        Harness h;
        // Remembers the folder the form found by itself, so that the second half can go back to
        // real examples after the empty one.
        const QString found = h.form().ExampleFolder();
        h.form().SetExampleFolder(empty.path());
        h.OpenMenu("Файл");
        QVERIFY(!Examples(h)->isEnabled());
        QVERIFY(Examples(h)->actions().isEmpty());

        h.form().SetExampleFolder(found);
        h.OpenMenu("Файл");
        QVERIFY(Examples(h)->isEnabled());
        // The first click starts the animation and the second ends it. The menu is opened again
        // after each, so the state checked is the one a user would see.
        h.ClickRed();
        h.OpenMenu("Файл");
        QVERIFY(!Examples(h)->isEnabled());
        h.ClickRed();
        h.OpenMenu("Файл");
        QVERIFY(Examples(h)->isEnabled());
    }
};

FORM1_TEST_MAIN(Form1ExamplesTest)
#include "form1_examples.moc"
