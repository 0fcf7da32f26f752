// The mode items and buttons, and the dialogs opened from the menus and the toolbar.

#include "form1_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

namespace {

// The open dialog of that name, if there is one.
QDialog* OpenDialog(const char* name) {
    // A hidden dialog counts as absent, and so does a widget of that name that is not a QDialog,
    // since the cast then gives null. The tests can therefore poll this same call to learn that a
    // dialog has closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

} // namespace

// Drives the mode actions, the toolbar and the dialogs as a user would, then reads the editor's
// mode, the ticks and the scene to see that they agree. Each test makes its own Harness, so no
// window or scene carries over. The dialogs open without blocking: the call that opens one returns
// while it is still up, the test works its controls, then waits for it to vanish before checking
// the main window.
class Form1MenusTest : public QObject {
    Q_OBJECT

  private slots:
    void clickingAPressedModeButtonKeepsIt() {
        Harness h;
        h.ClickToolbar(5);
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        QCOMPARE(h.scene().editor.EditMode, kPointMode);

        h.ClickToolbar(6);
        QVERIFY(h.form().ToolbarButton(6)->isChecked());
        QVERIFY(!h.form().ToolbarButton(5)->isChecked());
        QCOMPARE(h.scene().editor.EditMode, kLinkMode);
        QVERIFY(h.action("РежимРедактСоединений")->isChecked());
        QVERIFY(!h.action("РежимРедактТочек")->isChecked());
        // A plain checkable button would pop out on a second click. One of this pair has to stay
        // pressed, so the click must change neither the button nor the mode.
        h.ClickToolbar(6);
        QVERIFY(h.form().ToolbarButton(6)->isChecked());
        QCOMPARE(h.scene().editor.EditMode, kLinkMode);

        h.ClickToolbar(5);
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        QVERIFY(!h.form().ToolbarButton(6)->isChecked());
        QVERIFY(h.action("РежимРедактТочек")->isChecked());
    }

    void modeItemsOfTheEditMenu() {
        Harness h;
        h.OpenMenu("Правка");
        h.action("РежимРедактСоединений")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kLinkMode);
        QVERIFY(h.form().ToolbarButton(6)->isChecked());
        QVERIFY(!h.form().ToolbarButton(5)->isChecked());
        h.action("РежимРедактТочек")->trigger();
        h.action("РежимРедактТочек")->trigger(); // choosing the ticked item keeps it ticked
        QCOMPARE(h.scene().editor.EditMode, kPointMode);
        QVERIFY(h.action("РежимРедактТочек")->isChecked());
        QVERIFY(h.form().ToolbarButton(5)->isChecked());

        // Triggered twice because the second choice is the one that could untick the item.
        h.action("Выделение")->trigger();
        h.action("Выделение")->trigger();
        QVERIFY(h.action("Выделение")->isChecked());
    }

    void polygonItemAndTheModeItems() {
        Harness h;
        h.action("СозданиеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPolygonMode);
        QVERIFY(!h.action("РежимРедактТочек")->isChecked());
        QVERIFY(!h.action("РежимРедактСоединений")->isChecked());
        // Either mode button leaves polygon mode and unticks its item, so that choosing the
        // item again enters polygon mode.
        for (int button : {5, 6}) {
            // Each pass ends back in polygon mode, so both buttons are tried from the same state
            // and the item is still ticked when the loop is over.
            h.ClickToolbar(button);
            QCOMPARE(h.scene().editor.EditMode, button == 5 ? kPointMode : kLinkMode);
            QVERIFY(!h.action("СозданиеПолигона")->isChecked());
            QVERIFY(h.form().ToolbarButton(button)->isChecked());
            h.action("СозданиеПолигона")->trigger();
            QCOMPARE(h.scene().editor.EditMode, kPolygonMode);
            QVERIFY(h.action("СозданиеПолигона")->isChecked());
        }
        // Choosing the ticked item leads to point mode, not to the mode before it: the last pass
        // came through button 6 and link mode, yet button 5 must now be pressed.
        h.action("СозданиеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPointMode);
        QVERIFY(!h.action("СозданиеПолигона")->isChecked());
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        // The polygon items also work during animation.
        h.ClickRed();
        h.action("СозданиеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPolygonMode);
        h.action("УдалениеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPointMode);
    }

    void connectDialogFromTheToolbar() {
        Harness h;
        h.ClickToolbar(8);
        QDialog* dialog = OpenDialog("SoedTochk");
        QVERIFY(dialog);
        QVERIFY(!h.form().isEnabled());
        // The button goes off as soon as the dialog opens. Cancel leaves it off, while OK further
        // down brings it back.
        QVERIFY(!h.form().ToolbarButton(8)->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        // Closing may need some turns of the event loop, so the check is repeated until it holds
        // or times out. The form's state is read only after that.
        QTRY_VERIFY(!OpenDialog("SoedTochk"));
        QVERIFY(h.form().isEnabled());
        QVERIFY(!h.form().ToolbarButton(8)->isEnabled()); // cancelled: stays off
        QCOMPARE(h.scene().design.LastLink(), 152);

        // The menu item still opens it; OK with radius 5 links the block's neighbours only.
        h.action("СоединитьТочкиВРадиусе")->trigger();
        dialog = OpenDialog("SoedTochk");
        QVERIFY(dialog);
        dialog->findChild<QScrollBar*>("ScrollBar1")->setValue(5);
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QTRY_VERIFY(!OpenDialog("SoedTochk"));
        // The block starts fully linked: 18 points give 18 * 17 / 2 = 153 links, last index 152.
        // As 3 rows of 6, neighbours alone give 3 * 5 = 15 links along the rows and 2 * 6 = 12
        // across them, 27 in all, last index 26. The old links must therefore be replaced, not
        // added to.
        QCOMPARE(h.scene().design.LastLink(), 3 * 5 + 2 * 6 - 1);
        QVERIFY(h.form().isEnabled());
        QVERIFY(h.form().ToolbarButton(8)->isEnabled());
    }

    void connectRefusedAboveThePointLimit() {
        Harness h;
        Scene& scene = h.scene();
        const int block = scene.design.Points.count();
        scene.design.Points.resizeKeep(kMaxPoints); // one point more than links can address
        // Filling starts at the old count, so the block's own points stay as they were. The new
        // ones are alive and share one position, at distance zero from each other.
        for (int i = block; i <= scene.design.LastPoint(); ++i) {
            scene.design.Points[i].X = 100.5f;
            scene.design.Points[i].Y = 90.5f;
            scene.design.Points[i].Alive = kTrue;
        }
        h.action("СоединитьТочкиВРадиусе")->trigger();
        QDialog* dialog = OpenDialog("SoedTochk");
        QVERIFY(dialog);
        // The refusal comes on OK, not on opening: the dialog still opens and closes, and one
        // message names the limit.
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QTRY_VERIFY(!OpenDialog("SoedTochk"));
        QCOMPARE(h.scene().design.LastLink(), 152);
        // The last index alone could not tell the old links from a rebuilt list of the same
        // length, so an end of the last link is checked too.
        QCOMPARE(h.scene().design.Links[152].P1, 17);
        QCOMPARE(h.messages.texts.size(), 1);
        QVERIFY(h.messages.texts[0].contains("32768"));
        QVERIFY(h.form().isEnabled());
    }

    void optionsDialogDuringAnimation() {
        Harness h;
        h.ClickRed();
        h.action("Параметры")->trigger();
        QDialog* dialog = OpenDialog("frmOptions");
        QVERIFY(dialog);
        QVERIFY(!h.form().isEnabled());
        // The window is disabled but not hidden and its timer keeps running, so the options change
        // while the animation is live.
        QVERIFY(h.form().isVisible());
        QVERIFY(h.form().AnimationTimerActive());
        dialog->findChild<QComboBox*>("Combo1")->setCurrentText("3");
        dialog->findChild<QCheckBox*>("Check1")->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QTRY_VERIFY(!OpenDialog("frmOptions"));
        QVERIFY(h.form().isEnabled());
        QCOMPARE(h.scene().display.PicDrawWidth, 3);
        QCOMPARE(h.scene().display.SoedinVisible, kFalse);
        // One more step with the new settings. Nothing is asserted after it; it only has to
        // return.
        h.form().TimerTick();
    }

    void aboutDialogHidesTheWindow() {
        Harness h;
        h.action("ОпрограммеБрусвит")->trigger();
        QDialog* dialog = OpenDialog("frmAbout");
        QVERIFY(dialog);
        QVERIFY(!h.form().isVisible());
        QVERIFY(!h.form().isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
        // Comparing the whole list also proves that no other message came. The dialog has to
        // survive this click, as its OK button is needed next.
        QCOMPARE(h.messages.texts, QStringList({"System Information капут"}));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QTRY_VERIFY(!OpenDialog("frmAbout"));
        QVERIFY(h.form().isVisible());
        QVERIFY(h.form().isEnabled());
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included below, after the
// definition.
FORM1_TEST_MAIN(Form1MenusTest)
#include "form1_menus.moc"
