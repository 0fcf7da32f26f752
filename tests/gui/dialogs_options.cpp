// The options dialog on the offscreen platform: what it shows on opening, that the radius shows
// whole, what Apply and OK write, that Cancel writes nothing, and that every way of closing gives
// the main window back.

#include "scene/SceneBuilders.h"
#include "widgets/DesignedControls.h"
#include "shell/frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// Aborts the run if no descendant has both this type and this object name, so the callers below
// can chain straight onto the result.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Lists the entries in the order shown, so one comparison covers their text, order and number.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The display settings as start-up leaves them.
Scene StartupSettings() {
    Scene scene = EmptyScene();
    scene.display.PicDrawWidth = 1;
    scene.display.PicCircleRadius = 0.3f;
    scene.display.SoedinVisible = kTrue;
    return scene;
}

// What the window hands the dialog: settings it takes back into the scene.
std::function<void(const DisplaySettings&)> ApplyTo(Scene& scene) {
    // The returned function holds a reference, so the scene must outlive the dialog; the tests
    // declare the scene first for that reason. It replaces the whole display structure, not just
    // the fields a test looks at.
    return [&scene](const DisplaySettings& settings) { scene.display = settings; };
}

// Empties the box and types key by key, as a user would, so anything that filters or completes the
// input takes part. The final check catches text altered on the way. An empty string sends no keys
// and leaves the box empty.
void TypeRadius(QWidget* dialog, const QString& text) {
    QLineEdit* edit = Child<QComboBox>(dialog, "Combo2")->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// Sends a real press and release to the named button, so a disabled button would not react as it
// would to a direct call.
void Click(QWidget* dialog, const char* button) {
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Closed dialogs are deleted through a posted event. Without an application loop running, it has
// to be delivered by hand before a QPointer can be expected to turn null.
void DeleteClosedDialogs() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTheCurrentSettings_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("secondRadiusItem");
        QTest::addColumn<QString>("startRadiusText");
        // Both rows start from the same stored 0.3; only the decimal separator handed to the
        // dialog differs.
        QTest::newRow("comma") << ',' << QStringLiteral("0,1") << QStringLiteral("0,3");
        QTest::newRow("point") << '.' << QStringLiteral("0.1") << QStringLiteral("0.3");
    }
    void showsTheCurrentSettings() {
        QFETCH(char, separator);
        QFETCH(QString, secondRadiusItem);
        QFETCH(QString, startRadiusText);
        Scene scene = StartupSettings();
        QWidget mainWindow;
        mainWindow.show();
        auto* dialog = new frmOptions(&mainWindow, scene.display, ApplyTo(scene), separator);
        dialog->show();

        QCOMPARE(dialog->windowTitle(), QStringLiteral("Пераметры"));
        QCOMPARE(dialog->size(), QSize(286, 200));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the full screen rather than on the main window: an 800 by 800 screen would
        // give (257, 300).
        QCOMPARE(dialog->pos(), QPoint((screen.width() - 286) / 2, (screen.height() - 200) / 2));
        QVERIFY(!mainWindow.isEnabled());
        // The main window is blocked while the dialog is open, but not hidden.
        QVERIFY(mainWindow.isVisible());
        QVERIFY(dialog->isEnabled());
        QCOMPARE(Child<QGroupBox>(dialog, "Frame1")->title(), QStringLiteral("Режим проигрывания"));

        auto* combo1 = Child<QComboBox>(dialog, "Combo1");
        QVERIFY(!combo1->isEditable());
        // The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(Items(combo1), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(combo1->currentText(), QStringLiteral("1"));
        auto* combo2 = Child<QComboBox>(dialog, "Combo2");
        QVERIFY(combo2->isEditable());
        QCOMPARE(combo2->count(), 8);
        QCOMPARE(combo2->itemText(0), QStringLiteral("0"));
        QCOMPARE(combo2->itemText(1), secondRadiusItem);
        QCOMPARE(combo2->currentText(), startRadiusText);
        QVERIFY(Child<QCheckBox>(dialog, "Check1")->isChecked());
        // Right-to-left layout puts the check box to the right of its caption.
        QCOMPARE(Child<QCheckBox>(dialog, "Check1")->layoutDirection(), Qt::RightToLeft);
        delete dialog;
    }

    void showsOtherSettings() {
        Scene scene = StartupSettings();
        // All three values differ from the start-up ones, so a dialog showing fixed defaults
        // instead of its argument would fail.
        scene.display.PicDrawWidth = 4;
        scene.display.PicCircleRadius = 1.5f;
        scene.display.SoedinVisible = kFalse;
        QWidget mainWindow;
        frmOptions dialog(&mainWindow, scene.display, ApplyTo(scene), ',');
        QCOMPARE(Child<QComboBox>(&dialog, "Combo1")->currentText(), QStringLiteral("4"));
        QCOMPARE(Child<QComboBox>(&dialog, "Combo2")->currentText(), QStringLiteral("1,5"));
        QVERIFY(!Child<QCheckBox>(&dialog, "Check1")->isChecked());
    }

    // The radius box shows its whole number at its designed size, also once Tab has brought the
    // focus to it, which puts the cursor after the last digit.
    void radiusShowsWholeAfterTab_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<float>("radius");
        QTest::addColumn<QString>("text");
        // A float cannot hold 0.3 exactly, so the text must be the short form and not the digits
        // of the stored value.
        QTest::newRow("start, comma") << ',' << 0.3f << QStringLiteral("0,3");
        QTest::newRow("start, point") << '.' << 0.3f << QStringLiteral("0.3");
        QTest::newRow("two decimals") << ',' << 0.25f << QStringLiteral("0,25");
        QTest::newRow("large") << ',' << 12.5f << QStringLiteral("12,5");
        // The longest text of these rows, at five characters. It has a capital E, a two-digit
        // exponent and no decimal separator.
        QTest::newRow("exponent") << ',' << 1e-5f << QStringLiteral("1E-05");
    }
    void radiusShowsWholeAfterTab() {
        QFETCH(char, separator);
        QFETCH(float, radius);
        QFETCH(QString, text);
        Scene scene = StartupSettings();
        scene.display.PicCircleRadius = radius;
        QWidget mainWindow;
        mainWindow.show();
        QPointer<frmOptions> dialog =
            new frmOptions(&mainWindow, scene.display, ApplyTo(scene), separator);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* combo2 = Child<QComboBox>(dialog, "Combo2");
        QLineEdit* edit = combo2->lineEdit();
        // Taken before Tab, so the comparison at the end shows that the text fits without the edit
        // being resized.
        const QRect editGeometry = edit->geometry();
        QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(dialog, "Combo1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The line edit of an editable combo box passes its focus to the combo box, so the combo
        // box is what the application reports.
        QCOMPARE(QApplication::focusWidget(), combo2);
        // Arriving by Tab selects the text, which leaves the cursor at its end, the position where
        // a tight box would scroll the first characters out of view.
        QVERIFY(edit->hasSelectedText());

        QCOMPARE(edit->text(), text);
        // On failure the message gives the font size in use, which tells how far the text had been
        // fitted.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(text) <= TextWidthInBox(edit),
                 qPrintable(QString::number(edit->font().pointSizeF())));
        QCOMPARE(combo2->geometry(), QRect(104, 44, 41, 21));
        QCOMPARE(edit->geometry(), editGeometry);
        dialog->close();
        DeleteClosedDialogs();
    }

    void applyWritesAndCancelKeepsWhatWasApplied() {
        Scene scene = StartupSettings();
        QWidget mainWindow;
        mainWindow.show();
        QPointer<frmOptions> dialog =
            new frmOptions(&mainWindow, scene.display, ApplyTo(scene), ',');
        dialog->show();
        // The list starts at 1, so index 2 is width 3.
        Child<QComboBox>(dialog, "Combo1")->setCurrentIndex(2);
        TypeRadius(dialog, QStringLiteral("0,5"));
        // The box starts checked, so one click clears it.
        QTest::mouseClick(Child<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
        Click(dialog, "cmdApply");

        // Apply writes at once and, as the two checks after these show, leaves the dialog open and
        // the main window blocked.
        QCOMPARE(scene.display.PicDrawWidth, 3);
        QCOMPARE(scene.display.PicCircleRadius, 0.5f);
        QCOMPARE(scene.display.SoedinVisible, kFalse);
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow.isEnabled());

        // Changed again but not applied: Cancel throws this away and keeps the applied values.
        Child<QComboBox>(dialog, "Combo1")->setCurrentIndex(6);
        TypeRadius(dialog, QStringLiteral("2"));
        // Checks the box again. Now width, radius and check box all differ from what was applied,
        // so any of them leaking through Cancel would show.
        QTest::mouseClick(Child<QCheckBox>(dialog, "Check1"), Qt::LeftButton);
        Click(dialog, "cmdCancel");
        QCOMPARE(scene.display.PicDrawWidth, 3);
        QCOMPARE(scene.display.PicCircleRadius, 0.5f);
        QCOMPARE(scene.display.SoedinVisible, kFalse);
        QVERIFY(mainWindow.isEnabled());
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    void okReadsTheRadiusInTheUsersNotation_data() {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("radius");
        // The start-up radius, expected wherever the typed text can't be read as a number.
        const float kept = 0.3f;
        QTest::newRow("1,5 with a comma") << ',' << QStringLiteral("1,5") << 1.5f;
        QTest::newRow("1.5 with a point") << '.' << QStringLiteral("1.5") << 1.5f;
        // A point is not accepted when the separator is a comma: the text is refused, not read as
        // 1 or as 15.
        QTest::newRow("1.5 with a comma") << ',' << QStringLiteral("1.5") << kept;
        QTest::newRow("zero") << ',' << QStringLiteral("0") << 0.0f;
        // Zero and negative numbers are readable, so they are stored as typed; there is no lower
        // limit.
        QTest::newRow("negative") << ',' << QStringLiteral("-2") << -2.0f;
        QTest::newRow("garbage") << ',' << QStringLiteral("abc") << kept;
        // The whole text must be a number; a valid beginning is not enough.
        QTest::newRow("number and garbage") << ',' << QStringLiteral("1,5x") << kept;
        QTest::newRow("empty") << ',' << QString() << kept;
        // The largest float is about 3.4e38, so this number is well formed but does not fit, and
        // the old radius stays.
        QTest::newRow("beyond a single") << '.' << QStringLiteral("1e39") << kept;
    }
    void okReadsTheRadiusInTheUsersNotation() {
        QFETCH(char, separator);
        QFETCH(QString, typed);
        QFETCH(float, radius);
        Scene scene = StartupSettings();
        QWidget mainWindow;
        mainWindow.show();
        auto* dialog = new frmOptions(&mainWindow, scene.display, ApplyTo(scene), separator);
        dialog->show();
        TypeRadius(dialog, typed);
        Click(dialog, "cmdOK");
        QCOMPARE(scene.display.PicCircleRadius, radius);
        // The rest is applied as shown.
        QCOMPARE(scene.display.PicDrawWidth, 1);
        // An unreadable radius holds back only itself: OK still applies the other settings.
        QCOMPARE(scene.display.SoedinVisible, kTrue);
        DeleteClosedDialogs();
    }

    void everyWayOfClosingGivesTheMainWindowBack_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("applies");
        // Only OK applies the pending change; the other three ways must drop it.
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("Cancel") << 1 << false;
        QTest::newRow("Esc") << 2 << false;
        QTest::newRow("close box") << 3 << false;
    }
    void everyWayOfClosingGivesTheMainWindowBack() {
        QFETCH(int, way);
        QFETCH(bool, applies);
        Scene scene = StartupSettings();
        QWidget mainWindow;
        QPointer<frmOptions> dialog =
            new frmOptions(&mainWindow, scene.display, ApplyTo(scene), ',');
        dialog->show();
        QVERIFY(!mainWindow.isEnabled());
        // Index 1 is width 2 while the scene still has 1, so the final value tells whether the
        // change was written.
        Child<QComboBox>(dialog, "Combo1")->setCurrentIndex(1);
        if (way == 0)
            Click(dialog, "cmdOK");
        else if (way == 1)
            Click(dialog, "cmdCancel");
        else if (way == 2)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();

        QCOMPARE(scene.display.PicDrawWidth, applies ? 2 : 1);
        QVERIFY(mainWindow.isEnabled());
        // This test never calls show on the main window, so the check holds only if the dialog
        // itself brings it up by the time it has closed.
        QVERIFY(mainWindow.isVisible());
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    void typedRadiusIsNotAddedToTheList() {
        Scene scene = StartupSettings();
        QWidget mainWindow;
        frmOptions dialog(&mainWindow, scene.display, ApplyTo(scene), ',');
        dialog.show();
        TypeRadius(&dialog, QStringLiteral("1,5"));
        // By default an editable combo box adds the typed text to its list on Return, so the count
        // must still be the original 8.
        QTest::keyClick(Child<QComboBox>(&dialog, "Combo2")->lineEdit(), Qt::Key_Return);
        QCOMPARE(Child<QComboBox>(&dialog, "Combo2")->count(), 8);
    }

    void drawsTheSketchBesideTheFrame() {
        Scene scene = StartupSettings();
        QWidget mainWindow;
        frmOptions dialog(&mainWindow, scene.display, ApplyTo(scene), ',');
        dialog.show();
        // grab() paints the dialog into an image, so the coordinates below count from the dialog's
        // top left corner and match its pixels at a device pixel ratio of 1.
        const QImage picture = dialog.grab().toImage();
        // The outline is compared with the palette's text colour, not a fixed one, so the check
        // follows the theme in use.
        const QColor text = dialog.palette().color(QPalette::WindowText);
        QCOMPARE(picture.pixelColor(220, 40), text);               // top of the square
        QCOMPARE(picture.pixelColor(188, 100), text);              // its left side
        QCOMPARE(picture.pixelColor(204, 100), QColor(0, 0, 192)); // the blue right angle
        QCOMPARE(picture.pixelColor(230, 84), QColor(0, 0, 192));
        QCOMPARE(picture.pixelColor(212, 104), QColor(255, 0, 0)); // the bar of the red A
        // This point must keep the window's background, which a sketch painted as a filled shape
        // over it would change.
        QCOMPARE(picture.pixelColor(236, 110), dialog.palette().color(QPalette::Window));
    }
};

int main(int argc, char** argv) {
    // Has to happen before QApplication is constructed, which is when the platform is chosen.
    // Setting the variable beforehand runs the same tests on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OptionsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_options.moc"
