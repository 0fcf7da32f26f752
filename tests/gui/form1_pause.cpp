// Pause and the single tick while the mechanism plays, their keys and toolbar buttons, the
// keys of the file commands and of the play switch, and redrawing at once after a change.

#include "form1_support.h"

#include "sim/StateHash.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"
#include "view/EditorView.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::uint64_t SimHash(const Scene& scene) {
    const SimulationState& sim = scene.sim;
    return StateHash(sim.Points, sim.Links, sim.SimTime, sim.SubStep);
}

int CountPixels(const RasterSurface& surface, Color colour) {
    const Pixel* pixels = surface.ScreenPixels();
    return static_cast<int>(
        std::count(pixels, pixels + surface.PixelWidth() * surface.PixelHeight(), ToPixel(colour)));
}

// Whether the scene view shows exactly the editor picture of the window's current state.
bool ShowsTheEditorPictureNow(Harness& h) {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    Draw(h.scene(), pic, grafik, polygonScreen);
    const RasterSurface& shown = h.form().picSurface();
    const int size = shown.PixelWidth() * shown.PixelHeight();
    return std::equal(shown.ScreenPixels(), shown.ScreenPixels() + size, pic.ScreenPixels());
}

// Plays the default block for a few ticks and pauses it with the space key pressed on the
// friction box, an editable text box.
void PlayAndPause(Harness& h) {
    h.ClickRed();
    for (int i = 0; i < 5; ++i)
        h.form().TimerTick();
    QTest::keyClick(h.text("Text2"), Qt::Key_Space);
    QVERIFY(h.form().AnimationPaused());
}

} // namespace

class Form1PauseTest : public QObject {
    Q_OBJECT

  private slots:
    void pauseHoldsTheStateAndAStepIsOneTick() {
        Harness h;
        PlayAndPause(h);
        QCOMPARE(h.label("Label6")->text(), QString("Пауза"));
        QVERIFY(h.form().ToolbarButton(10)->isChecked());
        QVERIFY(h.form().AnimationTimerActive());
        QCOMPARE(h.scene().Editing, kFalse);

        // Many timer intervals pass; not one bit moves.
        const std::uint64_t held = SimHash(h.scene());
        QTest::qWait(300);
        QCOMPARE(SimHash(h.scene()), held);

        // The period key runs exactly the tick the runner would run from this state.
        TickEngine engine(HardwareThreads());
        for (int step = 0; step < 3; ++step) {
            SimulationState expected = h.scene().sim;
            engine.Run(expected, TickInputOf(h.scene(), 10));
            const auto shownBefore = h.form().picSurface().ScreenVersion();
            QTest::keyClick(h.text("Text2"), Qt::Key_Period);
            QCOMPARE(SimHash(h.scene()), StateHash(expected.Points, expected.Links,
                                                   expected.SimTime, expected.SubStep));
            QVERIFY(h.form().picSurface().ScreenVersion() > shownBefore);
        }
        QCOMPARE(h.text("Text2")->text(), QString("2")); // the keys typed nothing

        // Space again, or the toolbar button, resumes; the clock then moves the block.
        QTest::keyClick(h.button("Red"), Qt::Key_Space);
        QVERIFY(!h.form().AnimationPaused());
        QCOMPARE(h.label("Label6")->text(), QString("Режим Анимации"));
        const std::uint64_t resumed = SimHash(h.scene());
        QTRY_VERIFY_WITH_TIMEOUT(SimHash(h.scene()) != resumed, 3000);
        h.ClickToolbar(10);
        QVERIFY(h.form().AnimationPaused());
        const std::uint64_t again = SimHash(h.scene());
        h.ClickToolbar(11);
        QVERIFY(SimHash(h.scene()) != again);

        // Leaving the animation ends the pause; the editor has neither button.
        h.ClickRed();
        QVERIFY(!h.form().AnimationPaused());
        QCOMPARE(h.label("Label6")->text(), QString("Режим Редактора"));
        QVERIFY(!h.form().ToolbarButton(10)->isEnabled());
        QVERIFY(!h.form().ToolbarButton(11)->isEnabled());
        QTest::keyClick(h.text("Text2"), Qt::Key_Space);
        QVERIFY(!h.form().AnimationTimerActive());
    }

    void keysWorkWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("friction box") << "Text2";
        QTest::newRow("speed box") << "Text1";
        QTest::newRow("gravity bar") << "ScrollBar5";
        QTest::newRow("play switch") << "Red";
    }
    void keysWorkWhereverTheFocusIs() {
        QFETCH(QString, control);
        Harness h;
        h.ClickRed();
        auto* widget = h.child<QWidget>(control.toUtf8().constData());
        QVERIFY(widget);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Pause);
        QVERIFY(h.form().AnimationPaused());
        const std::uint64_t held = SimHash(h.scene());
        QTest::keyClick(widget, Qt::Key_Period);
        QVERIFY(SimHash(h.scene()) != held);
        QCOMPARE(h.scene().Editing, kFalse); // Space did not press the play switch
        QTest::keyClick(widget, Qt::Key_Space);
        QVERIFY(!h.form().AnimationPaused());
    }

    void periodIsTypedWhileNotPaused() {
        Harness h;
        h.ClickRed();
        QLineEdit* friction = h.text("Text2");
        friction->setFocus();
        friction->setCursorPosition(1);
        QTest::keyClick(friction, Qt::Key_Period);
        QCOMPARE(friction->text(), QString("2."));
        QVERIFY(!h.form().AnimationPaused());
    }

    void whilePausedChangesShowAndAGrabPullsOnTheNextTick() {
        Harness h;
        PlayAndPause(h);
        const float gravity = h.scene().settings.Gravity;
        auto shown = h.form().picSurface().ScreenVersion();
        h.bar("ScrollBar5")->setValue(90);
        QVERIFY(h.scene().settings.Gravity != gravity);
        QVERIFY(h.form().picSurface().ScreenVersion() > shown);
        shown = h.form().picSurface().ScreenVersion();
        DoubleClick(h.label("Label1")); // the link width
        QVERIFY(h.form().picSurface().ScreenVersion() > shown);

        const ScenePoint p = h.scene().sim.Points[17];
        h.MoveOnScene(p.GoalX, p.GoalY);
        QTest::mousePress(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(p.GoalX, p.GoalY));
        QCOMPARE(h.scene().sim.Holding, kTrue);
        QCOMPARE(h.scene().sim.HeldPoint, 17);
        QTest::mouseMove(h.pic(), h.SceneSpot(100.0f, 50.0f));
        QCOMPARE(h.scene().sim.Points[17].GoalX, p.GoalX); // nothing moves while paused
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(h.pic(), Qt::Key_Period);
        QVERIFY2(h.scene().sim.Points[17].GoalX > p.GoalX + 1, "the pull applies when ticking");
        QTest::mouseRelease(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(100.0f, 50.0f));
    }

    void fileCommandsAndThePlaySwitchHaveKeys() {
        Harness h;
        const struct {
            const char* item;
            QKeySequence keys;
        } items[] = {
            {"Новый", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"Загрузить2", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"СохранитьПроект", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"СохранитьПроектКак2", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        };
        for (const auto& item : items)
            QCOMPARE(h.action(item.item)->shortcut(), item.keys);
        QTest::keyClick(h.text("Text2"), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(h.files.opens, 1);

        for (QWidget* focus :
             {static_cast<QWidget*>(h.pic()), static_cast<QWidget*>(h.text("Text2"))}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_F5);
            QCOMPARE(h.scene().Editing, kFalse);
            QTest::keyClick(focus, Qt::Key_F5);
            QCOMPARE(h.scene().Editing, kTrue);
        }
    }

    // Save and "Удаление полигона" remove the polygon, and OK in the connect dialog replaces
    // the links: the picture shows it at once, without waiting for the pointer.
    void changesShowAtOnce_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("Save") << 0;
        QTest::newRow("Удаление полигона") << 1;
    }
    void changesShowAtOnce() {
        QFETCH(int, way);
        QTemporaryDir dir;
        Harness h;
        h.files.saveAnswer = dir.filePath("p.sv2");
        h.action("СозданиеПолигона")->trigger();
        h.ClickOnScene(5.5f, 5.5f);
        h.ClickOnScene(10.5f, 5.5f);
        h.ClickOnScene(10.5f, 10.5f);
        QVERIFY(CountPixels(h.form().picSurface(), kSceneViewFillColor) > 0);
        if (way == 0)
            h.action("СохранитьПроект")->trigger();
        else
            h.action("УдалениеПолигона")->trigger();
        QCOMPARE(h.scene().design.PolygonCount, 0);
        QVERIFY(ShowsTheEditorPictureNow(h));
    }

    void connectShowsTheNewLinksAtOnce() {
        Harness h;
        const auto shown = h.form().picSurface().ScreenVersion();
        h.ClickToolbar(8);
        QWidget* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "SoedTochk" && w->isVisible())
                dialog = w;
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(h.form().picSurface().ScreenVersion() > shown);
        QCOMPARE(h.scene().design.LastLink(), -1); // radius 3 on a grid 10 apart: no pairs
        QVERIFY(ShowsTheEditorPictureNow(h));
    }
};

FORM1_TEST_MAIN(Form1PauseTest)
#include "form1_pause.moc"
