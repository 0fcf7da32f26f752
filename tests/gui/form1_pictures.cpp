// What the window shows of its two views: every pixel inside each view's border is the pixel of
// its surface's screen image, in the editor (hover, the rubber band of an open chain, a large
// scene) and while playing, after frames drawn by real ticks.

#include "form1_support.h"

#include "edit/ConnectWithinRadius.h"
#include "scene/SceneBuilders.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::uint64_t Fnv(const QImage& image) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            hash = (hash ^ row[x]) * 0x100000001b3ull;
    }
    return hash;
}

// The widget's picture inside its border, as painted now.
QImage Shown(SurfaceWidget* widget) {
    return widget->grab(widget->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The count of pixels where the widget's picture differs from its surface's screen image.
int Differences(SurfaceWidget* widget) {
    const QImage shown = Shown(widget);
    const RasterSurface& surface = widget->surface();
    if (shown.width() != surface.PixelWidth() || shown.height() != surface.PixelHeight())
        return -1;
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            differ += row[x] != surface.ScreenPixel(x, y);
    }
    return differ;
}

void VerifyBothViews(Harness& h, const char* state) {
    QCOMPARE(Differences(h.pic()), 0);
    QCOMPARE(Differences(h.grafik()), 0);
    std::printf("%s: pic 0x%016" PRIx64 " grafik 0x%016" PRIx64 "\n", state, Fnv(Shown(h.pic())),
                Fnv(Shown(h.grafik())));
}

} // namespace

class Form1PicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void editorViewsShowTheirSurfaces() {
        Harness h;
        VerifyBothViews(h, "start-up");
        h.MoveOnScene(5.5f, 5.5f); // over the block's first point
        VerifyBothViews(h, "hover");
        h.ClickOnScene(60.5f, 60.5f); // opens a chain at a new point
        h.MoveOnScene(70.5f, 40.5f);
        VerifyBothViews(h, "rubber band");
    }

    void largeSceneAndItsFramesShowTheirSurfaces() {
        Harness h;
        h.scene() = RandomLinksScene(2000, 40000, 2026);
        h.form().Draw();
        VerifyBothViews(h, "large scene");
        h.ClickOnScene(h.scene().design.Points[0].X, h.scene().design.Points[0].Y, Qt::LeftButton,
                       Qt::ShiftModifier);
        VerifyBothViews(h, "large scene, selection click");

        h.scene() = GridScene(100, 100, 1);
        h.form().Draw();
        SoedinTochkiVRadiuse(h.scene(), 1.5f);
        h.ClickRed();
        QCOMPARE(h.scene().Editing, kFalse);
        // Paused, so that only the ticks below draw frames.
        QTest::keyClick(h.pic(), Qt::Key_Space);
        QVERIFY(h.form().AnimationPaused());
        for (int tick = 1; tick <= 3; ++tick)
            h.form().TimerTick();
        VerifyBothViews(h, "grid frame");
    }
};

FORM1_TEST_MAIN(Form1PicturesTest)
#include "form1_pictures.moc"
