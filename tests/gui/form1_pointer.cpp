// Real mouse input on the scene view and the muscle panel, checked on the scene and on the
// pictures.

#include "form1_support.h"

#include "edit/Pointer.h"

#include <QSignalSpy>

namespace {

// Opaque colours with the alpha byte first. The tests compare whole pixels for equality, so the
// alpha byte has to match too.
constexpr Pixel kBlackPixel = 0xFF000000u;
constexpr Pixel kBluePixel = 0xFF0000FFu;
constexpr Pixel kRedPixel = 0xFFFF0000u;

// Whether a pixel of `colour` lies within `reach` pixels of the scene position, on the screen
// image or, with `persistent`, on the persistent one.
bool ColourNear(const RasterSurface& surface, float x, float y, Pixel colour,
                bool persistent = false, int reach = 2) {
    // Scene units become the nearest pixel. The scene view has 6.87 pixels to a unit across, so x
    // = 21.5 gives 147.7 and column 148.
    const int cx = static_cast<int>(std::lround(x * surface.PixelsPerUnitX()));
    const int cy = static_cast<int>(std::lround(y * surface.PixelsPerUnitY()));
    // The square is 2 * reach + 1 pixels wide: 25 pixels with the default reach, exactly one with
    // reach 0.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const Pixel p = persistent ? surface.PersistentPixel(cx + dx, cy + dy)
                                       : surface.ScreenPixel(cx + dx, cy + dy);
            if (p == colour)
                return true;
        }
    return false;
}

// Each match adds 1 to the count. Callers compare a count from before an action with one from
// after it, since the colour may already be on the picture.
int CountColour(const RasterSurface& surface, Pixel colour) {
    int count = 0;
    for (int y = 0; y < surface.PixelHeight(); ++y)
        for (int x = 0; x < surface.PixelWidth(); ++x)
            count += surface.ScreenPixel(x, y) == colour;
    return count;
}

} // namespace

// QtTest runs each private slot as a test of its own, and each slot builds its own Harness, so no
// test depends on what another one left behind. The class is defined in a .cpp file, which is why
// the moc output is included after it.
class Form1PointerTest : public QObject {
    Q_OBJECT

  private slots:
    void mouseReportsUserCoordinates() {
        Harness h;
        QSignalSpy sceneMoves(h.pic(), &SurfaceWidget::pointerMoved);
        // Pixel 687 at 6.87 pixels to a unit is x = 100, and pixel 324 at 6.49 is y = 49.92. The
        // two axes have different scales, so a mix-up of them would show here.
        QTest::mouseMove(h.pic(), h.pic()->PicturePixelToWidget(687, 324));
        QCOMPARE(sceneMoves.count(), 1);
        QCOMPARE(sceneMoves.at(0).at(0).toFloat(), 100.0f);
        QCOMPARE(sceneMoves.at(0).at(1).toFloat(), static_cast<float>(324 / 6.49));

        QSignalSpy panelPresses(h.grafik(), &SurfaceWidget::pointerPressed);
        // The panel has 85 pixels to a unit across and 381 / 15 = 25.4 down, so pixel (85, 127) is
        // (1, 5). The signal carries button, modifiers, x and y in that order.
        QTest::mouseClick(h.grafik(), Qt::RightButton, Qt::ShiftModifier,
                          h.grafik()->PicturePixelToWidget(85, 127));
        QCOMPARE(panelPresses.count(), 1);
        QCOMPARE(panelPresses.at(0).at(0).toInt(), kRightButton);
        QCOMPARE(panelPresses.at(0).at(1).toInt(), kShiftModifier);
        QCOMPARE(panelPresses.at(0).at(2).toFloat(), 1.0f);
        QCOMPARE(panelPresses.at(0).at(3).toFloat(), 5.0f);
    }

    void chainOfThreeNewPointsEndedByRightClick() {
        Harness h;
        h.ClickToolbar(1); // New
        h.ClickOnScene(20.5f, 20.5f);
        h.ClickOnScene(30.5f, 20.5f);
        h.ClickOnScene(30.5f, 30.5f);
        // A reference, so the checks after the later right click read the live scene and not a
        // copy.
        const Scene& s = h.scene();
        QCOMPARE(s.design.LastPoint(), 2);
        // LastPoint and LastLink are indices, not counts. Three points in a chain make two links,
        // each running from the open end to the new point.
        QCOMPARE(s.design.LastLink(), 1);
        QCOMPARE(s.design.Points[0].X, 20.5f);
        QCOMPARE(s.design.Points[0].Y, 20.5f);
        QCOMPARE(s.design.Points[1].X, 30.5f);
        QCOMPARE(s.design.Points[2].Y, 30.5f);
        QCOMPARE(s.design.Links[0].P1, 0);
        QCOMPARE(s.design.Links[0].P2, 1);
        QCOMPARE(s.design.Links[1].P1, 1);
        QCOMPARE(s.design.Links[1].P2, 2);
        QCOMPARE(s.editor.Holding, kTrue);

        h.ClickOnScene(50.5f, 50.5f, Qt::RightButton);
        QCOMPARE(s.editor.Holding, kFalse);
        QCOMPARE(s.design.LastPoint(), 2); // ending a chain deletes nothing

        // The new points are on the picture, the empty cell is not.
        const RasterSurface& pic = h.form().picSurface();
        QVERIFY(ColourNear(pic, 21.5f, 20.5f, kBlackPixel));
        QVERIFY(ColourNear(pic, 30.5f, 31.5f, kBlackPixel));
        QVERIFY(!ColourNear(pic, 60.0f, 60.0f, kBlackPixel, false, 1));
    }

    void rubberBandShowsOnTheScreenOnly() {
        Harness h;
        h.ClickToolbar(1);
        h.ClickOnScene(20.5f, 20.5f);
        h.MoveOnScene(40.5f, 20.5f);
        const RasterSurface& pic = h.form().picSurface();
        // The band runs from (20.5, 20.5) to (40.5, 20.5), so its middle is at x = 30.5. It must
        // be missing from the persistent image, and the surface must be back in persistent drawing
        // afterwards.
        QVERIFY(ColourNear(pic, 30.5f, 20.5f, kBluePixel));
        QVERIFY(!ColourNear(pic, 30.5f, 20.5f, kBluePixel, true));
        QVERIFY(pic.PersistentDrawing());
        // The next move erases the old band.
        h.MoveOnScene(20.5f, 60.5f);
        // The new band goes straight down from the same point, ten units away from the old sample,
        // so blue found there could only be a leftover.
        QVERIFY(!ColourNear(pic, 30.5f, 20.5f, kBluePixel));
        QVERIFY(ColourNear(pic, 20.5f, 40.5f, kBluePixel));
    }

    void pointerShapeFollowsTheHotPoint() {
        Harness h;
        h.MoveOnScene(60.5f, 60.5f);
        QCOMPARE(h.pic()->cursor().shape(), Qt::CrossCursor);
        h.MoveOnScene(5.5f, 5.5f);
        // Point 0 of the start-up block stands at (5.5, 5.5); several tests below rely on that.
        QCOMPARE(h.scene().editor.HotPoint, 0);
        QCOMPARE(h.pic()->cursor().shape(), Qt::BitmapCursor);
        h.MoveOnScene(6.5f, 6.5f); // the 3 x 3 cells around a point are hot
        QCOMPARE(h.scene().editor.HotPoint, 0);
        h.MoveOnScene(60.5f, 60.5f);
        QCOMPARE(h.scene().editor.HotPoint, -1);
        QCOMPARE(h.pic()->cursor().shape(), Qt::CrossCursor);
    }

    void doubleClickEndsTheChainItExtended() {
        Harness h;
        h.ClickToolbar(1);
        h.ClickOnScene(20.5f, 20.5f);
        // The first click adds point 1 and link 0. The second lands on the point that is now the
        // open end, which ends the chain without another point, a link to itself or a beep.
        h.DoubleClickOnScene(40.5f, 20.5f);
        QCOMPARE(h.scene().design.LastPoint(), 1);
        QCOMPARE(h.scene().design.LastLink(), 0);
        QCOMPARE(h.scene().editor.Holding, kFalse);
        QCOMPARE(h.beeper.beeps, 0);
    }

    void rightClickDeletesAPointAndItsLinks() {
        Harness h;
        // Copied before the deletion, because point 1 becomes point 0 afterwards.
        const float x1 = h.scene().design.Points[1].X, y1 = h.scene().design.Points[1].Y;
        h.ClickOnScene(5.5f, 5.5f, Qt::RightButton);
        const Scene& s = h.scene();
        QCOMPARE(s.design.LastPoint(), 16);
        // The block has 18 points and 153 links, which is 18 * 17 / 2: every pair is linked.
        // Deleting one point takes 17 links with it, so the last index falls from 152 to 135.
        QCOMPARE(s.design.LastLink(), 152 - 17);
        QCOMPARE(s.design.Points[0].X, x1); // the points behind it moved down one index
        QCOMPARE(s.design.Points[0].Y, y1);
        for (const SceneLink& link : s.design.Links) {
            QCOMPARE(link.Alive, kTrue);
            QVERIFY(link.P1 <= 16 && link.P2 <= 16);
        }
        // Index 0 now names another point, so the old hot point must not survive the deletion.
        QCOMPARE(s.editor.HotPoint, -1);
    }

    void linkingTwoLinkedPointsBeeps() {
        Harness h;
        h.ClickOnScene(5.5f, 5.5f);  // opens a chain at point 0
        h.ClickOnScene(5.5f, 10.5f); // point 1 is already linked to it
        QCOMPARE(h.beeper.beeps, 1);
        // The refused link changes nothing: the chain stays open at point 0 and the next click can
        // still use it.
        QCOMPARE(h.scene().design.LastLink(), 152);
        QCOMPARE(h.scene().editor.Holding, kTrue);
        QCOMPARE(h.scene().editor.HeldPoint, 0);
        h.ClickOnScene(5.5f, 5.5f); // the open end itself ends the chain
        QCOMPARE(h.scene().editor.Holding, kFalse);
        QCOMPARE(h.beeper.beeps, 1);
    }

    void modifierClickSelectsPointsAndTheirLink() {
        Harness h;
        h.ClickOnScene(5.5f, 5.5f, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(h.scene().design.Points[0].Selected, kTrue);
        QCOMPARE(h.scene().editor.Holding, kFalse);
        h.ClickOnScene(5.5f, 10.5f, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(h.scene().design.Points[1].Selected, kTrue);
        // A link is selected once both of its ends are. Link 1 has an end that is not selected and
        // stays out; deselecting point 1 below takes link 0 out again.
        QCOMPARE(h.scene().design.Links[0].Selected, kTrue); // link (1, 0)
        QCOMPARE(h.scene().design.Links[1].Selected, kFalse);
        h.ClickOnScene(5.5f, 10.5f, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(h.scene().design.Points[1].Selected, kFalse);
        QCOMPARE(h.scene().design.Links[0].Selected, kFalse);
    }

    void middleButtonDoesNothing() {
        Harness h;
        const Harness::DesignCopy design = h.Design();
        // A left click on this empty spot would add a point and open a chain, so an unchanged
        // design shows that the button is ignored.
        h.ClickOnScene(60.5f, 60.5f, Qt::MiddleButton);
        QCOMPARE(h.Design(), design);
        QCOMPARE(h.scene().editor.Holding, kFalse);
    }

    void chosenLinkBecomesAMuscleFromThePanel() {
        Harness h;
        h.ClickToolbar(6); // link mode
        QCOMPARE(h.scene().editor.EditMode, kLinkMode);
        // Link 0 joins (5.5, 10.5) and (5.5, 5.5); its handle is at its midpoint, and the hit
        // test measures from the pointer plus half a unit.
        h.ClickOnScene(5.0f, 7.5f);
        QCOMPARE(h.scene().editor.HotLink, 0);
        QCOMPARE(h.scene().editor.SelectedLink, 0);
        QCOMPARE(h.pic()->cursor().shape(), Qt::BitmapCursor);

        const int blueBefore = CountColour(h.form().grafikSurface(), kBluePixel);
        h.ClickOnPanel(0.25f, 3.0f);
        const SceneLink& link = h.scene().design.Links[0];
        QCOMPARE(link.IsMuscle, kTrue);
        // The click lands on a whole pixel, so each value may be off by up to one pixel: 1 / 85 of
        // a unit across, 15 / 381 down.
        QVERIFY(std::abs(link.MuscleBias - 0.25f) < 1.0f / 85);
        QVERIFY(std::abs(link.MusclePhase - 3.0f) < 15.0f / 381);
        QVERIFY2(CountColour(h.form().grafikSurface(), kBluePixel) > blueBefore,
                 "the muscle's bar shows");
        QVERIFY(ColourNear(h.form().picSurface(), 5.5f, 8.0f, kBluePixel)); // its ring on the scene

        // A right click with a choice only stops the link under the pointer being a muscle.
        h.ClickOnScene(5.0f, 7.5f, Qt::RightButton);
        // The first right click takes away the muscle and the choice but keeps the link, so
        // deleting a chosen link takes two clicks.
        QCOMPARE(h.scene().design.Links[0].IsMuscle, kFalse);
        QCOMPARE(h.scene().editor.SelectedLink, -1);
        QCOMPARE(h.scene().design.LastLink(), 152);
        // Without a choice it deletes the link.
        h.ClickOnScene(5.0f, 7.5f, Qt::RightButton);
        QCOMPARE(h.scene().design.LastLink(), 151);
    }

    void panelClickOutsideLinkModeOnlyRedraws() {
        Harness h;
        const Harness::DesignCopy design = h.Design();
        h.ClickOnPanel(0.5f, 2.0f);
        QCOMPARE(h.Design(), design);
        h.ClickToolbar(6);
        h.ClickOnPanel(0.5f, 2.0f); // link mode, nothing chosen
        QCOMPARE(h.Design(), design);
    }

    void polygonOnThreePoints() {
        Harness h;
        h.action("СозданиеПолигона")->trigger();
        QCOMPARE(h.scene().editor.EditMode, kPolygonMode);
        QVERIFY(h.action("СозданиеПолигона")->isChecked());
        QVERIFY(!h.form().ToolbarButton(5)->isChecked());
        QVERIFY(!h.form().ToolbarButton(6)->isChecked());
        // Points are numbered down each column, six to a column, so the next column starts at
        // point 6.
        h.ClickOnScene(5.5f, 5.5f);   // point 0
        h.ClickOnScene(5.5f, 5.5f);   // an immediate repeat is refused
        h.ClickOnScene(10.5f, 5.5f);  // point 6
        h.ClickOnScene(10.5f, 10.5f); // point 7
        const Scene& s = h.scene();
        QCOMPARE(s.design.PolygonCount, 3);
        QCOMPARE(s.design.PolygonShown, kTrue);
        // Only the first PolygonCount entries are compared. Four clicks gave three vertices, as
        // the repeat of point 0 did not count.
        QCOMPARE(std::vector<int>(s.design.PolygonVertices.begin(),
                                  s.design.PolygonVertices.begin() + 3),
                 std::vector<int>({0, 6, 7}));
        QCOMPARE(s.design.LastPoint(), 17); // polygon clicks add no points
        h.MoveOnScene(60.5f, 60.5f);
        // (8.8, 7.2) lies inside the triangle, below its slanted edge in value: 7.2 - 5.5 = 1.7 is
        // less than 8.8 - 5.5 = 3.3. Reach 0 tests that single pixel.
        QVERIFY(ColourNear(h.form().picSurface(), 8.8f, 7.2f, kRedPixel, false, 0));

        h.action("УдалениеПолигона")->trigger();
        QCOMPARE(s.design.PolygonCount, 0);
        QCOMPARE(s.design.PolygonShown, kFalse);
        QCOMPARE(s.editor.EditMode, kPointMode);
        QVERIFY(!h.action("СозданиеПолигона")->isChecked());
        QVERIFY(h.action("РежимРедактТочек")->isChecked());
        QVERIFY(h.form().ToolbarButton(5)->isChecked());
        h.MoveOnScene(61.5f, 60.5f);
        h.form().Draw();
        QVERIFY(!ColourNear(h.form().picSurface(), 8.8f, 7.2f, kRedPixel, false, 0));
    }

    void polygonToggleRedrawsAtOnce() {
        Harness h;
        h.action("СозданиеПолигона")->trigger();
        for (const float x : {5.5f, 10.5f})
            h.ClickOnScene(x, 5.5f);
        h.ClickOnScene(10.5f, 10.5f);
        h.MoveOnScene(60.5f, 60.5f);
        const RasterSurface& pic = h.form().picSurface();
        // Without this check the first pass of the loop, which expects no red, would succeed even
        // if the polygon had never been drawn.
        QVERIFY(ColourNear(pic, 8.8f, 7.2f, kRedPixel, false, 0));
        // No pointer move, no other redraw: the item alone hides the polygon and shows it again.
        for (const bool shown : {false, true, false}) {
            // The same item leaves polygon mode and enters it again. The vertices are kept
            // meanwhile, since the second pass shows the polygon without new clicks.
            h.action("СозданиеПолигона")->trigger();
            QCOMPARE(h.scene().editor.EditMode, shown ? kPolygonMode : kPointMode);
            QCOMPARE(ColourNear(pic, 8.8f, 7.2f, kRedPixel, false, 0), shown);
        }
    }

    void grabAndDragDuringAnimation() {
        Harness h;
        h.ClickRed();
        // A reference into the running simulation, so its position changes with the ticks. It is
        // used only to aim the grab, before the first tick below.
        const ScenePoint& p = h.scene().sim.Points[17];
        h.MoveOnScene(p.GoalX, p.GoalY);
        QCOMPARE(h.scene().editor.HotPoint, 17);
        QCOMPARE(h.pic()->cursor().shape(), Qt::BitmapCursor);
        QTest::mousePress(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(p.GoalX, p.GoalY));
        QCOMPARE(h.scene().sim.Holding, kTrue);
        QCOMPARE(h.scene().sim.HeldPoint, 17);
        QCOMPARE(h.scene().editor.Holding, kFalse); // a grab opens no chain
        QTest::mouseMove(h.pic(), h.SceneSpot(80.0f, 50.0f));
        // The drag target is the pointer plus half a unit, 80.0 + 0.5. The tolerance of 0.2 covers
        // one pixel, about 0.15 units.
        QVERIFY(std::abs(h.scene().sim.DragTargetX - 80.5f) < 0.2f);
        // Ticks are run by hand so that the pull does not depend on how fast the timer fires.
        for (int i = 0; i < 30; ++i)
            h.form().TimerTick();
        // The point only has to be on its way; 20 is far short of the target at 80.5.
        QVERIFY2(h.scene().sim.Points[17].GoalX > 20.0f, "the grabbed point follows the pointer");
        QTest::mouseRelease(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(80.0f, 50.0f));
        QCOMPARE(h.scene().sim.Holding, kFalse);

        // Away from every point a press grabs nothing; the panel does not edit muscles now.
        h.MoveOnScene(120.5f, 10.5f);
        QTest::mousePress(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(120.5f, 10.5f));
        QCOMPARE(h.scene().sim.Holding, kFalse);
        QTest::mouseRelease(h.pic(), Qt::LeftButton, Qt::NoModifier, h.SceneSpot(120.5f, 10.5f));
        // Set directly in the state, so that link mode and a chosen link are both given. In the
        // editor the same panel click would make link 0 a muscle; here only the playing animation
        // prevents it.
        h.scene().editor.SelectedLink = 0;
        h.scene().editor.EditMode = kLinkMode;
        h.ClickOnPanel(0.5f, 2.0f);
        QCOMPARE(h.scene().design.Links[0].IsMuscle, kFalse);
    }
};

FORM1_TEST_MAIN(Form1PointerTest)
#include "form1_pointer.moc"
