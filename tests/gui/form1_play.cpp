// The switch between the editor and animation, and the animation timer.

#include "form1_support.h"

#include <numeric>

namespace {

// Adds up the design points' Y and divides by their count. The scene must have at least one point:
// with none, the float division 0 / 0 gives NaN, and comparisons such as > with it are false.
float MeanDesignY(const Scene& scene) {
    float sum = 0;
    for (const ScenePoint& p : scene.design.Points)
        sum += p.Y;
    return sum / scene.design.Points.count();
}

// Reads GoalY of the simulation's own points, so it changes with the ticks while MeanDesignY stays
// put. The same need for at least one point holds.
float MeanShownY(const Scene& scene) {
    float sum = 0;
    for (const ScenePoint& p : scene.sim.Points)
        sum += p.GoalY;
    return sum / scene.sim.Points.count();
}

// These commands must be enabled in the editor and disabled during animation; both checks loop
// over this one list.
const char* const kFileItems[] = {"Новый", "Загрузить2", "СохранитьПроект", "СохранитьПроектКак2"};
// Toolbar indices that switch together with the file commands. Buttons 10 and 11 must stay out of
// the list, because they work the other way round and are disabled in the editor.
const int kSwitchedButtons[] = {1, 2, 3, 5, 6, 8};

// Checks everything that marks editor mode, after a return from animation as well as after a
// refused start. A failed check returns from this helper only, so the calling test runs on, though
// it is still recorded as failed.
void VerifyEditorControls(Harness& h) {
    QCOMPARE(h.scene().Editing, kTrue);
    QVERIFY(!h.form().AnimationTimerActive());
    QCOMPARE(h.button("Red")->text(), QString("Play"));
    QCOMPARE(h.label("Label6")->text(), QString("Режим Редактора"));
    for (const char* item : kFileItems)
        QVERIFY2(h.action(item)->isEnabled(), item);
    for (int index : kSwitchedButtons)
        QVERIFY2(h.form().ToolbarButton(index)->isEnabled(), qPrintable(QString::number(index)));
}

} // namespace

class Form1PlayTest : public QObject {
    Q_OBJECT

  private slots:
    void playMovesTheBlockAndEditorBringsBackTheDesign() {
        Harness h;
        // Copied before the first click, so that it can be compared both during the animation and
        // after the return to the editor.
        const Harness::DesignCopy design = h.Design();
        const float designY = MeanDesignY(h.scene());

        h.ClickRed();
        QCOMPARE(h.scene().Editing, kFalse);
        QVERIFY(h.form().AnimationTimerActive());
        QCOMPARE(h.button("Red")->text(), QString("Редактор"));
        QCOMPARE(h.label("Label6")->text(), QString("Режим Анимации"));
        QCOMPARE(h.pic()->cursor().shape(), Qt::BitmapCursor);
        for (const char* item : kFileItems)
            QVERIFY2(!h.action(item)->isEnabled(), item);
        for (int index : kSwitchedButtons)
            QVERIFY2(!h.form().ToolbarButton(index)->isEnabled(),
                     qPrintable(QString::number(index)));
        // Not switched: the menus' own items that stay available during animation.
        QVERIFY(h.action("СоединитьТочкиВРадиусе")->isEnabled());
        QVERIFY(h.action("СозданиеПолигона")->isEnabled());
        QVERIFY(h.action("Параметры")->isEnabled());

        // The version is read before the ticks; a higher one afterwards proves that they redrew
        // the scene view.
        const std::uint64_t shownBefore = h.form().picSurface().ScreenVersion();
        // Calling the tick directly gives the block its 20 ticks without waiting for the real
        // timer.
        for (int i = 0; i < 20; ++i)
            h.form().TimerTick();
        // Y grows downwards, so a falling block has a larger mean Y than the design.
        QVERIFY2(MeanShownY(h.scene()) > designY + 1, "gravity pulls the block down");
        QVERIFY(h.form().picSurface().ScreenVersion() > shownBefore);
        QCOMPARE(h.Design(), design); // animation never moves the design

        h.ClickRed();
        VerifyEditorControls(h);
        QCOMPARE(h.scene().sim.SimTime, 0.0f);
        QCOMPARE(h.scene().editor.Holding, kFalse);
        QCOMPARE(h.Design(), design);
    }

    void timerTicksByItself() {
        Harness h;
        h.ClickRed();
        const float before = MeanShownY(h.scene());
        // Here no tick is called by hand: the macro runs the event loop for up to 3 seconds, and
        // only the real timer can move the block.
        QTRY_VERIFY_WITH_TIMEOUT(MeanShownY(h.scene()) > before + 0.05f, 3000);
        h.ClickRed();
        // Read after the switch back, so that whatever the switch itself does to the points is not
        // taken for a tick.
        const float stopped = MeanShownY(h.scene());
        QTest::qWait(100);
        QCOMPARE(MeanShownY(h.scene()), stopped);
    }

    // The menu is opened again after each switch, before its items are read, so the checks see the
    // state a user would find on opening it.
    void editMenuFollowsTheMode() {
        Harness h;
        h.OpenMenu("Правка");
        QVERIFY(h.action("РежимРедактТочек")->isEnabled());
        QVERIFY(h.action("РежимРедактСоединений")->isEnabled());
        h.ClickRed();
        h.OpenMenu("Правка");
        QVERIFY(!h.action("РежимРедактТочек")->isEnabled());
        QVERIFY(!h.action("РежимРедактСоединений")->isEnabled());
        QVERIFY(h.action("РежимРедактТочек")->isChecked()); // the marks stay as they were
        h.ClickRed();
        h.OpenMenu("Правка");
        QVERIFY(h.action("РежимРедактТочек")->isEnabled());
    }

    void playRefusedWithoutTwoPointsAndALink() {
        Harness h;
        h.ClickToolbar(1); // New: the empty scene
        h.ClickRed();
        VerifyEditorControls(h);

        h.ClickOnScene(20.5f, 20.5f); // one point, a chain open at it
        QCOMPARE(h.scene().design.LastPoint(), 0);
        h.ClickRed();
        VerifyEditorControls(h);

        // The second point is put into the design directly, because a click with the chain open
        // would also create a link. Only the link is then missing for play to start.
        h.scene().design.Points.append();
        h.scene().design.Points[1] = h.scene().design.Points[0];
        h.scene().design.Points[1].X = 30.5f;
        QCOMPARE(h.scene().design.LastLink(), -1); // two points, no link
        h.ClickRed();
        VerifyEditorControls(h);
    }

    // The smallest scene that may play. The second click extends the chain opened by the first,
    // which gives link 0 between points 0 and 1.
    void twoPointsAndOneLinkPlay() {
        Harness h;
        h.ClickToolbar(1);
        h.ClickOnScene(20.5f, 20.5f);
        h.ClickOnScene(30.5f, 20.5f);
        QCOMPARE(h.scene().design.LastPoint(), 1);
        QCOMPARE(h.scene().design.LastLink(), 0);
        h.ClickRed();
        QCOMPARE(h.scene().Editing, kFalse);
        QVERIFY(h.form().AnimationTimerActive());
        h.form().TimerTick();
        h.ClickRed();
        VerifyEditorControls(h);
    }

    // The button is disabled beforehand to show that the return to the editor enables it outright
    // instead of restoring the state it had before play.
    void connectButtonComesBackWithTheEditor() {
        Harness h;
        h.form().ToolbarButton(8)->setEnabled(false); // as after a cancelled connect dialog
        h.ClickRed();
        h.ClickRed();
        QVERIFY(h.form().ToolbarButton(8)->isEnabled());
    }
};

FORM1_TEST_MAIN(Form1PlayTest)
#include "form1_play.moc"
