// Undo and redo of every kind of change to the design, through the real menu items and keys,
// and the recovery file that keeps an unsaved design for the next start.

#include "form1_support.h"

#include "edit/DesignHistory.h"
#include "project/ProjectFile.h"
#include "project/Recovery.h"
#include "scene/SceneBuilders.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// What a save would write, and what the file does not hold: the marks, the polygon and the
// caption.
struct Saved {
    // Compared byte for byte, so an undo that restores nearly the same coordinates still counts as
    // different.
    std::vector<std::uint8_t> bytes;
    Design design;
    QString caption;
    // The bytes alone would pass an undo that loses a mark or a polygon corner, so the design and
    // the caption are compared too.
    bool operator==(const Saved& other) const {
        return bytes == other.bytes && SameDesign(design, other.design) && caption == other.caption;
    }
};

// Takes the state by value: later edits in the window do not reach a snapshot already taken.
Saved SavedNow(Harness& h) {
    return {SerializeProject(h.scene()), h.scene().design, h.form().windowTitle()};
}

// Looks among the top-level widgets for a visible one of that object name, so a dialog that exists
// but is hidden does not count. Gives null when none is shown; callers check for it.
QWidget* ShownDialog(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Works only because the toolbar click returns while the dialog is still open: the radius is set
// and OK clicked afterwards, from here. A failed QVERIFY leaves this helper only, not the test
// that called it.
void ConnectAtRadius(Harness& h, int radius) {
    h.ClickToolbar(8);
    QWidget* dialog = ShownDialog("SoedTochk");
    QVERIFY(dialog);
    dialog->findChild<QScrollBar*>("ScrollBar1")->setValue(radius);
    QTest::mouseClick(dialog->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
}

// One row of the undo table. The snapshot to return to is taken between the two functions, so
// whatever prepare does must survive the undo of change.
struct Edit {
    const char* name;
    std::function<void(Harness&)> prepare; // not undone
    // Must amount to exactly one history entry, because the test undoes it with a single key
    // press.
    std::function<void(Harness&)> change;  // one step
};

} // namespace

class Form1UndoTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs each row through undo, redo, undo, redo and compares full snapshots. The keys and the
    // menu item are mixed so that both routes, and both redo shortcuts, are covered.
    void everyChangeUndoesAndRedoesToTheSameBytes() {
        // Declared outside the loop because the folder is deleted with this object, and the Load
        // row reads the file from it.
        QTemporaryDir dir;
        const QString walker = dir.filePath("walker.sv2");
        QVERIFY(SaveProjectFile(walker.toStdString(), WalkerScene()).ok());
        const auto linkMode = [](Harness& h) { h.ClickToolbar(6); };
        const auto chooseLink = [](Harness& h) {
            h.ClickToolbar(6);
            // The handle lies midway along the link: (5.5 + 10.5) / 2 = 8.0, at the same y of 5.5.
            h.ClickOnScene(8.0f, 5.5f); // the handle of the link between (5.5, 5.5) and (10.5, 5.5)
            // Without a selected link the panel clicks of the muscle rows would have nothing to
            // act on. A failure here returns from the lambda only, but is still recorded against
            // the test.
            QVERIFY(h.scene().editor.SelectedLink >= 0);
        };
        const Edit edits[] = {
            {"a new point", {}, [](Harness& h) { h.ClickOnScene(60.5f, 60.5f); }},
            {"a link to a new point", [](Harness& h) { h.ClickOnScene(60.5f, 60.5f); },
             [](Harness& h) { h.ClickOnScene(70.5f, 60.5f); }},
            {"a link between two points", [](Harness& h) { h.ClickOnScene(5.5f, 5.5f); },
             [](Harness& h) { h.ClickOnScene(60.5f, 60.5f); }},
            {"a point deleted with its links",
             {},
             [](Harness& h) { h.ClickOnScene(10.5f, 10.5f, Qt::RightButton); }},
            {"a mark",
             {},
             [](Harness& h) { h.ClickOnScene(10.5f, 10.5f, Qt::LeftButton, Qt::ShiftModifier); }},
            {"a link deleted", linkMode,
             [](Harness& h) { h.ClickOnScene(8.0f, 5.5f, Qt::RightButton); }},
            {"a muscle made", chooseLink, [](Harness& h) { h.ClickOnPanel(0.3f, 4.0f); }},
            {"a muscle moved",
             [chooseLink](Harness& h) {
                 // The muscle is made in the preparation, so the panel click that follows is a
                 // move of an existing muscle, and one undo must bring back (0.3, 4.0) rather than
                 // the plain link.
                 chooseLink(h);
                 h.ClickOnPanel(0.3f, 4.0f);
             },
             [](Harness& h) { h.ClickOnPanel(0.7f, 9.0f); }},
            {"connect within a radius", {}, [](Harness& h) { ConnectAtRadius(h, 6); }},
            {"a polygon corner", [](Harness& h) { h.action("СозданиеПолигона")->trigger(); },
             [](Harness& h) { h.ClickOnScene(5.5f, 5.5f); }},
            {"the polygon removed",
             [](Harness& h) {
                 // Two corners are placed first, so a single undo has to bring back the whole
                 // polygon and not just its last corner.
                 h.action("СозданиеПолигона")->trigger();
                 h.ClickOnScene(5.5f, 5.5f);
                 h.ClickOnScene(10.5f, 5.5f);
             },
             [](Harness& h) { h.action("УдалениеПолигона")->trigger(); }},
            {"New", {}, [](Harness& h) { h.action("Новый")->trigger(); }},
            {"Load",
             {},
             [&walker](Harness& h) {
                 // The fake chooser hands this path over in place of a file dialog; left unset, it
                 // would act as a cancel and nothing would load.
                 h.files.openAnswer = walker;
                 h.action("Загрузить2")->trigger();
             }},
        };
        for (const Edit& edit : edits) {
            // A new window for each row keeps the history of one edit out of the next.
            Harness h;
            // Rows with {} hold an empty std::function, and calling one would throw.
            if (edit.prepare)
                edit.prepare(h);
            const Saved before = SavedNow(h);
            edit.change(h);
            const Saved after = SavedNow(h);
            // Guards the row itself: a click that missed its target would leave both snapshots
            // equal, and the undo checks below would prove nothing.
            QVERIFY2(!(after == before), edit.name);
            QVERIFY2(h.action("Отменить")->isEnabled(), edit.name);
            QVERIFY2(!h.action("Повторить")->isEnabled(), edit.name);

            QTest::keyClick(h.pic(), Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(SavedNow(h) == before, edit.name);
            QVERIFY2(h.action("Повторить")->isEnabled(), edit.name);
            QTest::keyClick(h.pic(), Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(SavedNow(h) == after, edit.name);
            // A second round, to show that a redone step can be undone again. It ends with
            // Ctrl+Shift+Z, the other redo shortcut.
            h.action("Отменить")->trigger();
            QTest::keyClick(h.pic(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(SavedNow(h) == after, edit.name);
        }
    }

    void aChainIsUndoneClickByClick() {
        Harness h;
        // Holds the start state and one after each click, five in all for the four clicks.
        std::vector<Saved> states{SavedNow(h)};
        const QPointF clicks[] = {{60.5, 60.5}, {70.5, 60.5}, {80.5, 60.5}, {80.5, 70.5}};
        for (const QPointF& click : clicks) {
            h.ClickOnScene(static_cast<float>(click.x()), static_cast<float>(click.y()));
            states.push_back(SavedNow(h));
        }
        // Starts at 5 - 2 = 3, since the last entry is the current state, and walks down to 0, the
        // untouched design.
        for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
            h.action("Отменить")->trigger();
            QVERIFY(SavedNow(h) == states[static_cast<std::size_t>(i)]);
        }
        QVERIFY(!h.action("Отменить")->isEnabled());
        QCOMPARE(h.scene().editor.Holding, kFalse); // the chain does not reach into the past
    }

    // The keys reach the history from a text box too, unless the box has typing to undo.
    void keysWorkFromTheTextBoxes() {
        Harness h;
        h.ClickOnScene(60.5f, 60.5f);
        // Ends the chain. The point itself stays, as the next check shows: the default design's
        // last index is 17, and the new point makes it 18.
        h.ClickOnScene(60.5f, 60.5f, Qt::RightButton);
        QCOMPARE(h.scene().design.LastPoint(), 18);
        for (const char* box : {"Text1", "Text2"}) {
            QLineEdit* edit = h.text(box);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(h.scene().design.LastPoint(), 17);
            QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(h.scene().design.LastPoint(), 18);
        }
        QLineEdit* friction = h.text("Text2");
        friction->setFocus();
        // Puts the cursor after the "2" and drops any selection, so that the typed 5 gives "25"
        // instead of replacing the text.
        friction->setCursorPosition(1);
        QTest::keyClick(friction, Qt::Key_5);
        QCOMPARE(friction->text(), QString("25"));
        QTest::keyClick(friction, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(friction->text(), QString("2"));
        QCOMPARE(h.scene().design.LastPoint(), 18); // the box's own undo went first
    }

    // Neither a click on empty space nor a change of mode may enter the history or mark the design
    // as unsaved.
    void clicksThatChangeNothingAreNoStep() {
        Harness h;
        h.ClickOnScene(60.5f, 60.5f, Qt::RightButton); // no point there, no chain open
        h.action("РежимРедактСоединений")->trigger();
        h.action("СозданиеПолигона")->trigger();
        QVERIFY(!h.action("Отменить")->isEnabled());
        QVERIFY(!h.form().HasUnsavedChanges());
    }

    // The first click on Red starts the motion and the second stops it. The Ctrl+Z between them
    // must be ignored, not queued: the last index is still 18 at the end.
    void noUndoWhilePlaying() {
        Harness h;
        h.ClickOnScene(60.5f, 60.5f);
        h.ClickOnScene(60.5f, 60.5f, Qt::RightButton); // ends the chain
        h.ClickRed();
        QVERIFY(!h.action("Отменить")->isEnabled());
        QTest::keyClick(h.pic(), Qt::Key_Z, Qt::ControlModifier);
        h.ClickRed();
        QVERIFY(h.action("Отменить")->isEnabled());
        QCOMPARE(h.scene().design.LastPoint(), 18);
    }

    void recoveryFileFollowsUnsavedChanges() {
        QTemporaryDir dir;
        Harness h;
        const QString recovery = h.form().RecoveryFilePath();
        QVERIFY(!recovery.isEmpty());
        QVERIFY(!QFileInfo::exists(recovery));

        h.ClickOnScene(60.5f, 60.5f);
        QVERIFY(h.form().HasUnsavedChanges());
        // The file is not expected at once after the change, so the check polls for up to five
        // seconds while events keep running.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recovery), 5000);
        const LoadResult kept = LoadProjectFile(recovery.toStdString());
        QVERIFY(kept.ok());
        // The default design has 18 points, indexes 0 to 17, and the click added one.
        QCOMPARE(static_cast<int>(kept.design.Points.count()), 19);

        // Saved: nothing is unsaved, the file goes; undone back to the saved state likewise.
        h.files.saveAnswer = dir.filePath("mine.sv2");
        h.action("СохранитьПроект")->trigger(); // no current file yet: asks as Save As
        QVERIFY(!h.form().HasUnsavedChanges());
        QVERIFY(!QFileInfo::exists(recovery));
        h.ClickOnScene(70.5f, 70.5f);
        QVERIFY(h.form().HasUnsavedChanges());
        h.action("Отменить")->trigger();
        QVERIFY(!h.form().HasUnsavedChanges());

        // Exit with unsaved changes asks nothing and keeps the design in the file.
        h.ClickOnScene(80.5f, 80.5f);
        h.form().close();
        QVERIFY(QFileInfo::exists(recovery));
        QVERIFY(h.messages.questions.isEmpty());
        // 18 default points, the saved one and the one at (80.5, 80.5) make 20; the point at
        // (70.5, 70.5) was undone.
        QCOMPARE(static_cast<int>(LoadProjectFile(recovery.toStdString()).design.Points.count()),
                 20);
        // The tests of this program share one state folder, so a file left here would still lie
        // there for the later ones.
        QFile::remove(recovery);
    }

    // A run that cannot keep a recovery file says so once, where the motion line goes, and
    // asks nothing; one that can says nothing there.
    void aRunWithoutARecoveryFileSaysSoInItsStatus() {
        {
            Harness h;
            h.form().OfferRecovery();
            QCOMPARE(h.label("MotionStatus")->text(), QString());
        }
        // Kept to be put back at the end, because the next test needs a state folder that works.
        const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
        QTemporaryDir scratch;
        QFile plain(scratch.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // No folder can be created beneath a regular file, whatever rights the user has, so this
        // fails reliably where a read-only folder might not.
        qputenv("XDG_STATE_HOME", scratch.filePath("plain/state").toUtf8()); // under a file
        {
            Harness h;
            h.form().OfferRecovery();
            QVERIFY(h.label("MotionStatus")->text().startsWith("Файл восстановления не ведётся"));
            QVERIFY(h.label("MotionStatus")->text().contains("plain/state"));
            QCOMPARE(h.messages.questions.size() + h.messages.texts.size(), 0);
        }
        qputenv("XDG_STATE_HOME", stateHome);
    }

    // Qt Test pairs this with the test of the same name and runs that once per row, with the
    // answer yes and then no.
    void aRecoveryFileOfAnEndedRunIsOfferedOnce_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void aRecoveryFileOfAnEndedRunIsOfferedOnce() {
        QFETCH(bool, answer);
        std::string left;
        {
            // A run with another process id writes its design and ends without removing it.
            RecoverySession ended(RecoveryFolderFromEnvironment(), 999999);
            QVERIFY(ended.active());
            QVERIFY(ended.Write(WalkerScene()).ok());
            // Copied out because the session ends with this block, before the window looks for
            // files of ended runs.
            left = ended.recoveryFile().string();
        }
        Harness h;
        h.messages.answer = answer;
        h.form().OfferRecovery();
        QCOMPARE(h.messages.questions, QStringList({"Восстановить несохранённый проект?"}));
        // The old file goes whichever answer is given; otherwise the next start would ask again.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(left)));
        // The walker's last index is 4, the default design's 17.
        QCOMPARE(h.scene().design.LastPoint(), answer ? 4 : 17);
        QCOMPARE(h.form().HasUnsavedChanges(), answer);
        if (answer) {
            // Undo gives the default block back; the recovered design is this run's now.
            h.action("Отменить")->trigger();
            QCOMPARE(h.scene().design.LastPoint(), 17);
        }
        // A second window on the same folder finds nothing to offer, even while the first is still
        // open.
        Harness again;
        again.form().OfferRecovery();
        QCOMPARE(again.messages.questions.size(), 0);
        QFile::remove(h.form().RecoveryFilePath());
    }
};

// The generated main sets the state folder before the application and the test object exist, so
// every recovery path used above falls inside a temporary folder.
FORM1_TEST_MAIN(Form1UndoTest)
#include "form1_undo.moc"
