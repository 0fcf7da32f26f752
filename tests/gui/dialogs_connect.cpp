// The connect-within-radius dialog on the offscreen platform: its controls, the keys that choose
// the radius, that it keeps the main window disabled while open, and that only OK changes the
// scene.

#include "edit/ConnectWithinRadius.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "widgets/DesignedControls.h"
#include "shell/SoedTochk.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// Returns the endpoint pairs by value, in stored order, so a list taken earlier is a snapshot that
// later edits to the scene don't touch. Comparing two such lists checks the order of the links and
// which end is P1, as well as the set of connections.
std::vector<std::pair<int, int>> LinkEnds(const Scene& scene) {
    std::vector<std::pair<int, int>> ends;
    for (const SceneLink& link : scene.design.Links)
        ends.emplace_back(link.P1, link.P2);
    return ends;
}

// Searches the whole widget tree below the dialog by type and object name. A missing name, or a
// name that belongs to another widget type, aborts the run through qFatal, so callers use the
// result without a null check.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// A deferred deletion normally waits for an event loop, and these tests don't run the
// application's loop. Asking for DeferredDelete by name delivers those events at once, for every
// receiver, so a QPointer checked afterwards shows whether the dialog was scheduled for deletion.
void DeleteClosedDialogs() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ConnectDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void opensAtRadiusThreeWithTheMainWindowDisabled() {
        QWidget mainWindow;
        mainWindow.show();
        auto* dialog = new SoedTochk(&mainWindow, [](float) {});
        dialog->show();

        QCOMPARE(dialog->objectName(), QStringLiteral("SoedTochk"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Соединение точек в радиусе"));
        QCOMPARE(dialog->size(), QSize(547, 70));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!mainWindow.isEnabled());
        // Disabling a parent in Qt passes down to its child widgets but stops at child windows, so
        // the dialog must stay usable while its parent is disabled.
        QVERIFY(dialog->isEnabled());

        auto* text1 = Child<QLineEdit>(dialog, "Text1");
        QCOMPARE(text1->text(), QStringLiteral("3"));
        QVERIFY(text1->isReadOnly());
        auto* bar = Child<QScrollBar>(dialog, "ScrollBar1");
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 120);
        QCOMPARE(bar->value(), 3);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->geometry(), QRect(104, 8, 353, 17));
        QCOMPARE(Child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Радиус:"));
        auto* warning = Child<QLabel>(dialog, "Label2");
        QCOMPARE(warning->text(),
                 QStringLiteral("Предупреждение: все ваши соединения удалятся после нажатия OK"));
        QVERIFY(warning->font().bold());
        QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(192, 0, 0));
        QCOMPARE(Child<QPushButton>(dialog, "OKButton")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(dialog, "CancelButton")->text(), QStringLiteral("Cancel"));
        // The dialog is destroyed while still open, with neither button pressed, so the main
        // window has to be released on this path too.
        delete dialog;
        QVERIFY(mainWindow.isEnabled());
    }

    void barStepsShowInTheTextBox() {
        QWidget mainWindow;
        // Declared after its parent, so it is destroyed first; the other order would have the
        // parent delete an object on the stack. It is never shown, because bar and box must agree
        // without that.
        SoedTochk dialog(&mainWindow, [](float) {});
        auto* bar = Child<QScrollBar>(&dialog, "ScrollBar1");
        auto* text1 = Child<QLineEdit>(&dialog, "Text1");
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(text1->text(), QStringLiteral("4"));
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(text1->text(), QStringLiteral("120"));
        bar->setValue(0); // below the minimum: held at 1
        QCOMPARE(text1->text(), QStringLiteral("1"));
    }

    // Enter is OK, from the box the dialog opens in and from the bar; Tab brings the focus from
    // the box to the bar, whose arrows step by 1, Right towards the larger radius, and Page Up /
    // Page Down by 10, held at 1 .. 120.
    void keysChooseTheRadius_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("radius");
        // No keys are sent, so Enter meets the radius the dialog opens with.
        QTest::newRow("Enter at once") << QList<int>{} << 3;
        // The radius runs 3, 4, 5, 4, 5.
        QTest::newRow("arrows") << QList<int>{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Right,
                                              Qt::Key_Left, Qt::Key_Right}
                                << 5;
        // Page Down raises the value: 3, 13, 23, then Page Up back to 13 and Right to 14.
        QTest::newRow("pages") << QList<int>{Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_PageDown,
                                             Qt::Key_PageUp, Qt::Key_Right}
                               << 14;
        // Page Up from 3 would give -7 and is held at 1; Left stays there, and Right gives 2, so
        // no overshoot is remembered.
        QTest::newRow("held at 1")
            << QList<int>{Qt::Key_Tab, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right} << 2;
        // Fourteen entries with the first replaced by Tab leave thirteen pages: 3 + 130 would be
        // 133. The twelfth page already reaches the limit, and the thirteenth must stay at 120.
        QList<int> tabAndPages(14, Qt::Key_PageDown);
        tabAndPages.front() = Qt::Key_Tab;
        QTest::newRow("held at 120") << tabAndPages << 120;
    }
    void keysChooseTheRadius() {
        QFETCH(QList<int>, keys);
        QFETCH(int, radius);
        QWidget mainWindow;
        mainWindow.show();
        // Collects every call, so comparing it with a one-element vector checks that OK reported
        // the right radius and did so exactly once.
        std::vector<float> radii;
        QPointer<SoedTochk> dialog =
            new SoedTochk(&mainWindow, [&](float chosen) { radii.push_back(chosen); });
        dialog->show();
        // Until the window is active there may be no focus widget, and the key clicks below are
        // sent to whatever has the focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* bar = Child<QScrollBar>(dialog, "ScrollBar1");
        // The focus is looked up again for each key: Tab goes to the text box, and the keys after
        // it go to the bar.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
        // With no keys the focus never left the text box, so this check applies only to the rows
        // that start with Tab.
        if (!keys.isEmpty())
            QCOMPARE(QApplication::focusWidget(), bar);
        QCOMPARE(bar->value(), radius);
        QCOMPARE(Child<QLineEdit>(dialog, "Text1")->text(), QString::number(radius));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(radii, std::vector<float>{static_cast<float>(radius)});
        QVERIFY(mainWindow.isEnabled());
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    // The radius box shows every radius whole at its designed size, also in a face far wider
    // than the one it was designed for.
    void radiusShowsWholeInAWideFace() {
        const QFont normal = QApplication::font();
        // The application font is global, and a failing check returns from the test early; the
        // guard restores the font on either path, so later tests don't inherit the wide one.
        const auto restore = qScopeGuard([normal] { QApplication::setFont(normal); });
        QFont wide = normal;
        wide.setLetterSpacing(QFont::PercentageSpacing, 250);
        // Set before the dialog is built, so the wide face is already in force when its controls
        // are made.
        QApplication::setFont(wide);
        QWidget mainWindow;
        SoedTochk dialog(&mainWindow, [](float) {});
        auto* bar = Child<QScrollBar>(&dialog, "ScrollBar1");
        auto* text1 = Child<QLineEdit>(&dialog, "Text1");
        // Recorded up front to show that the text fits without the box growing.
        const QRect geometry = text1->geometry();
        // Goes from short to long and back to short, so the fit is checked after the text has
        // changed in both directions.
        for (int value : {1, 120, 7}) {
            bar->setValue(value);
            QVERIFY2(text1->fontMetrics().horizontalAdvance(text1->text()) <= TextWidthInBox(text1),
                     qPrintable(text1->text()));
            QCOMPARE(text1->geometry(), geometry);
        }
    }

    void okLinksThePointsWithinTheChosenRadius() {
        Scene scene = EmptyScene();
        // The three points form a 3-4-5 triangle: points 0 and 1 are 3 apart, 0 and 2 are 4 apart,
        // 1 and 2 are 5 apart. With radius 5 the last pair lies exactly on the limit and must
        // still be linked.
        AddPoint(scene, 0.5f, 0.5f);
        AddPoint(scene, 3.5f, 0.5f);
        AddPoint(scene, 0.5f, 4.5f);
        // This link also appears in the expected result. If the old links were kept, it would be
        // there twice.
        AddLink(scene, 2, 0);
        scene.editor.SelectedLink = 0;
        scene.editor.Holding = kTrue;

        QWidget mainWindow;
        mainWindow.show();
        std::vector<float> radii;
        QPointer<SoedTochk> dialog = new SoedTochk(&mainWindow, [&](float radius) {
            radii.push_back(radius);
            SoedinTochkiVRadiuse(scene, radius);
        });
        dialog->show();
        Child<QScrollBar>(dialog, "ScrollBar1")->setValue(5);
        QTest::mouseClick(Child<QPushButton>(dialog, "OKButton"), Qt::LeftButton);

        QCOMPARE(radii, std::vector<float>{5.0f});
        // Named instead of written inside QCOMPARE, because the commas between braces would split
        // the macro's arguments.
        const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {2, 1}};
        QCOMPARE(LinkEnds(scene), expected);
        QCOMPARE(scene.editor.SelectedLink, -1);
        QCOMPARE(scene.editor.Holding, kFalse);
        QVERIFY(mainWindow.isEnabled());
        // OK hides the dialog but does not delete it at once, so the pointer can still be used
        // here; the deferred deletion follows below.
        QVERIFY(!dialog->isVisible());
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    void everyOtherWayOfClosingChangesNothing_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void everyOtherWayOfClosingChangesNothing() {
        QFETCH(int, way);
        Scene scene;
        BuildDefaultBlock(scene.design, 1);
        // The selection and the hold are set to values that linking would reset, so a stray edit
        // shows here even if the links came out the same.
        scene.editor.SelectedLink = 7;
        scene.editor.Holding = kTrue;
        const auto linksBefore = LinkEnds(scene);

        QWidget mainWindow;
        mainWindow.show();
        bool okCalled = false;
        QPointer<SoedTochk> dialog = new SoedTochk(&mainWindow, [&](float radius) {
            okCalled = true;
            SoedinTochkiVRadiuse(scene, radius);
        });
        dialog->show();
        // Moves the radius away from its opening value, so there is a changed choice to discard.
        Child<QScrollBar>(dialog, "ScrollBar1")->setValue(40);
        if (way == 0)
            QTest::mouseClick(Child<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();

        QVERIFY(!okCalled);
        QCOMPARE(LinkEnds(scene), linksBefore);
        QCOMPARE(scene.editor.SelectedLink, 7);
        QCOMPARE(scene.editor.Holding, kTrue);
        QVERIFY(mainWindow.isEnabled());
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    void goesWithTheMainWindow() {
        // Lives outside the inner block so that it outlasts the main window. The dialog goes as
        // its parent's child, immediately, with no deferred event to deliver.
        QPointer<SoedTochk> dialog;
        {
            QWidget mainWindow;
            dialog = new SoedTochk(&mainWindow, [](float) {});
            dialog->show();
        }
        QVERIFY(dialog.isNull());
    }
};

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConnectDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_connect.moc"
