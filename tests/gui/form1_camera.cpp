// Zoom, pan and the long track through real input on the scene view: Ctrl+wheel, the middle
// button, Space with a drag, Ctrl+0, and Вид → Длинная дорожка with the view that follows the
// centre of mass while the mechanism plays.

#include "form1_support.h"

#include "edit/Selection.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"
#include "view/Camera.h"
#include "view/EditorView.h"

#include <QTableWidget>
#include <QWheelEvent>

#include <vector>

namespace {

// Four points near the middle of the arena, a chain of three links through them.
const float kSpots[4][2] = {{60.5f, 47.5f}, {63.5f, 47.5f}, {63.5f, 51.5f}, {68.5f, 53.5f}};

void InstallChain(Harness& h) {
    Design& design = h.scene().design;
    design.Points.rebuild(3);
    for (int i = 0; i < 4; ++i) {
        design.Points[i].X = kSpots[i][0];
        design.Points[i].Y = kSpots[i][1];
        design.Points[i].Alive = kTrue;
    }
    design.Links.rebuild(2);
    for (int i = 0; i < 3; ++i) {
        design.Links[i].P1 = static_cast<std::int16_t>(i);
        design.Links[i].P2 = static_cast<std::int16_t>(i + 1);
        design.Links[i].Alive = kTrue;
    }
    h.form().Draw();
}

// The widget position where the window's camera draws the scene position (x, y).
QPoint Spot(Harness& h, float x, float y) {
    const PixelPoint p = CameraPixel(h.form().camera(), x, y);
    return h.pic()->PicturePixelToWidget(p.x, p.y);
}

void Wheel(Harness& h, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(at), QPointF(h.pic()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.pic(), &wheel);
}

// The view's pixels, to compare pictures.
std::vector<Pixel> Shown(Harness& h) {
    const RasterSurface& pic = h.form().picSurface();
    return {pic.ScreenPixels(), pic.ScreenPixels() + pic.PixelWidth() * pic.PixelHeight()};
}

// The editor picture as the window without a camera draws it.
std::vector<Pixel> UnzoomedPicture(Harness& h) {
    RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    Draw(h.scene(), pic, grafik, polygonScreen);
    return {pic.ScreenPixels(), pic.ScreenPixels() + pic.PixelWidth() * pic.PixelHeight()};
}

std::pair<double, double> CentreOfMass(const SimulationState& sim) {
    double x = 0, y = 0;
    int count = 0;
    for (const ScenePoint& p : sim.Points) {
        x += p.GoalX;
        y += p.GoalY;
        ++count;
    }
    return {x / count, y / count};
}

bool InView(Harness& h, double x, double y) {
    const PixelPoint p =
        CameraPixel(h.form().camera(), static_cast<float>(x), static_cast<float>(y));
    return p.x >= 0 && p.x < kSceneViewPixelWidth && p.y >= 0 && p.y < kSceneViewPixelHeight;
}

void ChooseLongTrack(Harness& h, bool on) {
    h.OpenMenu("Вид");
    QAction* item = h.action("mnuTrackLong");
    QVERIFY(item->isEnabled());
    if (item->isChecked() != on)
        item->trigger();
}

} // namespace

class Form1CameraTest : public QObject {
    Q_OBJECT

  private slots:
    // Hover, a click of the selection tool, its band and a new point's snapping all land on
    // the same scene positions at 1×, 2× and 8×, wherever the zoom put the view.
    void clicksHitTheSamePointsAtEveryZoom() {
        Harness h;
        InstallChain(h);
        h.ClickToolbar(12); // the selection tool
        const QPoint middle = h.pic()->PicturePixelToWidget(443, 328);
        for (const int notches : {0, 4, 12}) {
            QTest::keyClick(h.pic(), Qt::Key_0, Qt::ControlModifier);
            QVERIFY(h.form().camera().IsDefault());
            Wheel(h, middle, 120 * notches, Qt::ControlModifier);
            const double zoom = notches == 0 ? 1 : notches == 4 ? 2 : 8;
            QCOMPARE(h.form().camera().zoom, zoom);
            for (int i = 0; i < 4; ++i) {
                const QPoint at = Spot(h, kSpots[i][0], kSpots[i][1]);
                QTest::mouseMove(h.pic(), at);
                QCOMPARE(h.scene().editor.HotPoint, i);
                QTest::mouseClick(h.pic(), Qt::LeftButton, Qt::NoModifier, at);
                QCOMPARE(MarkedPoints(h.scene().design), std::vector<int>{i});
            }
            // A band from an empty spot around points 1 and 2 marks just them.
            const QPoint from = Spot(h, 62.0f, 44.5f), to = Spot(h, 65.6f, 53.0f);
            QTest::mouseMove(h.pic(), from);
            QTest::mousePress(h.pic(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(h.pic(), (from + to) / 2);
            QTest::mouseMove(h.pic(), to);
            QTest::mouseRelease(h.pic(), Qt::LeftButton, Qt::NoModifier, to);
            QCOMPARE(MarkedPoints(h.scene().design), (std::vector<int>{1, 2}));
        }
        // In point mode a click on an empty cell puts a point at the cell's centre.
        h.ClickToolbar(5);
        const QPoint empty = Spot(h, 66.2f, 49.9f);
        QTest::mouseMove(h.pic(), empty);
        QTest::mouseClick(h.pic(), Qt::LeftButton, Qt::NoModifier, empty);
        QCOMPARE(h.scene().design.LastPoint(), 4);
        QCOMPARE(h.scene().design.Points[4].X, 66.5f);
        QCOMPARE(h.scene().design.Points[4].Y, 49.5f);
    }

    // The middle button and a left drag with Space held move the view with the pointer and
    // edit nothing; Ctrl+0 and Вид → Масштаб 100% bring back the arena's picture pixel for
    // pixel; a wheel without Ctrl leaves the zoom.
    void panAndReturn() {
        Harness h;
        InstallChain(h);
        const Harness::DesignCopy design = h.Design();
        const std::vector<Pixel> arena = Shown(h);
        QCOMPARE(arena, UnzoomedPicture(h));

        const QPoint at = h.pic()->PicturePixelToWidget(400, 300);
        Wheel(h, at, 120, Qt::NoModifier);
        QVERIFY(h.form().camera().IsDefault());
        Wheel(h, at, 120 * 8, Qt::ControlModifier);
        QCOMPARE(h.form().camera().zoom, 4.0);
        const auto [x, y] = CameraScenePosition(h.form().camera(), 400, 300);

        QTest::mousePress(h.pic(), Qt::MiddleButton, Qt::NoModifier, at);
        QTest::mouseMove(h.pic(), at + QPoint(30, 10));
        QTest::mouseMove(h.pic(), at + QPoint(-50, 40));
        QTest::mouseRelease(h.pic(), Qt::MiddleButton, Qt::NoModifier, at + QPoint(-50, 40));
        auto [x1, y1] = CameraScenePosition(h.form().camera(), 350, 340);
        QCOMPARE(x1, x);
        QCOMPARE(y1, y);

        // Space goes to the pan, not into the text box that has the focus; away from the view
        // the box takes it as before.
        QLineEdit* box = h.text("Text2");
        box->setFocus();
        const QString text = box->text();
        QTest::mouseMove(h.pic(), at);
        QTRY_VERIFY(h.pic()->underMouse());
        QTest::keyPress(box, Qt::Key_Space);
        QTest::mousePress(h.pic(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(h.pic(), at + QPoint(100, -20));
        QTest::mouseRelease(h.pic(), Qt::LeftButton, Qt::NoModifier, at + QPoint(100, -20));
        QTest::keyRelease(box, Qt::Key_Space);
        QCOMPARE(box->text(), text);
        std::tie(x1, y1) = CameraScenePosition(h.form().camera(), 350 + 100, 340 - 20);
        QVERIFY(std::abs(x1 - x) < 1e-4);
        QVERIFY(std::abs(y1 - y) < 1e-4);
        QCOMPARE(h.Design(), design);
        QCOMPARE(h.scene().editor.Holding, kFalse);
        QVERIFY(Shown(h) != arena);
        QTest::mouseMove(box);
        QTRY_VERIFY(!h.pic()->underMouse());
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->text(), text + " ");
        box->setText(text);

        // Without Space a left press edits again: a new point.
        const QPoint cell = Spot(h, 70.5f, 50.5f);
        QTest::mouseMove(h.pic(), cell);
        QTest::mouseClick(h.pic(), Qt::LeftButton, Qt::NoModifier, cell);
        QCOMPARE(h.scene().design.LastPoint(), 4);
        QTest::mouseClick(h.pic(), Qt::RightButton, Qt::NoModifier, cell); // ends the chain

        QTest::keyClick(h.pic(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(h.form().camera().IsDefault());
        QCOMPARE(Shown(h), UnzoomedPicture(h));
        Wheel(h, at, 120 * 3, Qt::ControlModifier);
        QVERIFY(!h.form().camera().IsDefault());
        h.action("mnuZoomReset")->trigger();
        QCOMPARE(Shown(h), UnzoomedPicture(h));
    }

    // At the arena's edges the view stays on the arena: 8× at a corner shows that corner, a
    // pan past an edge stops at it, and the wheel back to 1× about any pixel gives the whole
    // arena as Ctrl+0 does, during play too.
    void theViewStaysOnTheArenaAtItsEdges() {
        Harness h;
        InstallChain(h);
        const QPoint corners[] = {h.pic()->PicturePixelToWidget(0, 0),
                                  h.pic()->PicturePixelToWidget(892, 648)};
        for (const QPoint corner : corners) {
            Wheel(h, corner, 120 * 12, Qt::ControlModifier);
            const Camera atCorner = h.form().camera();
            QVERIFY(atCorner.left >= 0 && atCorner.left + atCorner.Width() <= 130 + 1e-9);
            QVERIFY(atCorner.top >= 0 && atCorner.top + atCorner.Height() <= 100 + 1e-9);
            // Dragged on past the corner's walls, the view stops at them.
            const bool topLeft = corner == corners[0];
            const QPoint away = topLeft ? QPoint(300, 200) : QPoint(-300, -200);
            const QPoint from = h.pic()->PicturePixelToWidget(446, 324);
            QTest::mousePress(h.pic(), Qt::MiddleButton, Qt::NoModifier, from);
            QTest::mouseMove(h.pic(), from + away);
            QTest::mouseRelease(h.pic(), Qt::MiddleButton, Qt::NoModifier, from + away);
            const Camera dragged = h.form().camera();
            QCOMPARE(dragged.zoom, 8.0);
            QVERIFY(std::abs(dragged.left - (topLeft ? 0 : 130 - dragged.Width())) < 1e-9);
            QVERIFY(std::abs(dragged.top - (topLeft ? 0 : 100 - dragged.Height())) < 1e-9);
            // Back to 1× about a pixel far from the corner.
            Wheel(h, h.pic()->PicturePixelToWidget(100, 600), -120 * 12, Qt::ControlModifier);
            QVERIFY(h.form().camera().IsDefault());
            QCOMPARE(Shown(h), UnzoomedPicture(h));
        }
        // During play Ctrl+0 shows the whole arena at once, and the editor keeps it.
        Wheel(h, corners[1], 120 * 8, Qt::ControlModifier);
        h.ClickRed();
        h.form().TimerTick();
        QTest::keyClick(h.pic(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(h.form().camera().IsDefault());
        h.ClickRed();
        QVERIFY(h.form().camera().IsDefault());
        QCOMPARE(Shown(h), UnzoomedPicture(h));
    }

    // On the long track the view keeps the centre of mass inside it while the walker plays at
    // 4×, and when the mechanism is thrown far along the track; the status line tells where
    // along the track it is. Back in the editor the view is where it was at Play.
    void longTrackFollowsTheCentreOfMass() {
        Harness h;
        ChooseLongTrack(h, true);
        QCOMPARE(h.form().track(), TrackShape::Long);
        h.scene().design = WalkerScene().design;
        h.form().Draw();
        Wheel(h, h.pic()->PicturePixelToWidget(446, 600), 120 * 8, Qt::ControlModifier);
        const Camera atPlay = h.form().camera();
        h.ClickRed();
        QVERIFY(h.scene().Editing != kTrue);
        for (int tick = 1; tick <= 200; ++tick) {
            h.form().TimerTick();
            const auto [x, y] = CentreOfMass(h.scene().sim);
            QVERIFY2(InView(h, x, y), qPrintable(QString::number(tick)));
        }
        for (ScenePoint& p : h.scene().sim.Points) {
            p.PosX += 700;
            p.GoalX += 700;
        }
        h.form().TimerTick();
        const auto [x, y] = CentreOfMass(h.scene().sim);
        QVERIFY(x > 700);
        QVERIFY(InView(h, x, y));
        QVERIFY(h.label("MotionStatus")->text().contains(QStringLiteral("На дорожке:")));

        h.ClickRed();
        QCOMPARE(h.form().camera(), atPlay);
        ChooseLongTrack(h, false);
    }

    // Помощь → Клавиши lists the view's keys with the others.
    void theKeysWindowListsTheViewKeys() {
        Harness h;
        h.action("mnuKeys")->trigger();
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmKeys" && w->isVisible())
                window = w;
        QVERIFY(window);
        auto* table = window->findChild<QTableWidget*>("KeysTable");
        QStringList keys;
        for (int row = 0; row < table->rowCount(); ++row)
            keys << table->item(row, 0)->text();
        for (const char* key : {"Ctrl+колесо", "Средняя кнопка", "Пробел+мышь", "Ctrl+0"})
            QVERIFY2(keys.contains(QString::fromUtf8(key)), key);
        window->close();
    }

    // The track is the window's setting, kept for the next window and never in the project.
    void trackIsAWindowSetting() {
        std::vector<std::uint8_t> saved;
        {
            Harness h;
            QVERIFY(!h.action("mnuTrackLong")->isChecked());
            saved = SerializeProject(h.scene());
            ChooseLongTrack(h, true);
            QCOMPARE(SerializeProject(h.scene()), saved);
        }
        {
            Harness h;
            QVERIFY(h.action("mnuTrackLong")->isChecked());
            QCOMPARE(h.form().track(), TrackShape::Long);
            h.ClickRed();
            h.OpenMenu("Вид");
            QVERIFY(!h.action("mnuTrackLong")->isEnabled()); // not while playing
            h.ClickRed();
            ChooseLongTrack(h, false);
        }
        Harness h;
        QCOMPARE(h.form().track(), TrackShape::Arena);
    }
};

FORM1_TEST_MAIN(Form1CameraTest)
#include "form1_camera.moc"
