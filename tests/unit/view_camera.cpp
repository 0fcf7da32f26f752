// The scene view's camera: the pixel and scene mappings that the drawing and the pointer share,
// zooming about the pointer, the follow rule, the long track's marks, and pictures drawn
// through a camera.

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "view/AnimationFrame.h"
#include "view/Camera.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const Camera kCameras[] = {
    {},
    {0, 0, 2},
    {31.25, 12.5, 2},
    {58.7, 40.1, 8},
    {-12.3, -4.5, 3.7},
    {9870.4, 3.2, 1},
    {9950.1, 20.9, 8},
};

// Every pixel of the view, through every camera, names a scene position that the camera draws
// at that pixel: a click lands where the drawing is.
TEST(Camera, ScenePositionOfAPixelIsDrawnAtThatPixel) {
    for (const Camera& camera : kCameras) {
        for (int px = 0; px < kSceneViewPixelWidth; px += 7) {
            for (int py = 0; py < kSceneViewPixelHeight; py += 11) {
                const auto [x, y] = CameraScenePosition(camera, px, py);
                const PixelPoint p = CameraPixel(camera, x, y);
                ASSERT_EQ(p.x, px) << camera.left << " " << camera.zoom << " at " << px;
                ASSERT_EQ(p.y, py) << camera.top << " " << camera.zoom << " at " << py;
            }
        }
    }
}

TEST(Camera, DefaultIsTheArenaView) {
    const Camera camera;
    EXPECT_TRUE(camera.IsDefault());
    for (float v : {0.0f, 0.07f, 12.345f, 65.5f, 99.99f, 129.9f, -3.2f, 1e7f}) {
        const PixelPoint p = CameraPixel(camera, v, v), q = ScenePixel(v, v);
        EXPECT_EQ(p.x, q.x) << v;
        EXPECT_EQ(p.y, q.y) << v;
        const PixelPoint f = FarCameraPixel(camera, -v * 1e3f, v * 1e3f);
        const PixelPoint g = FarScenePixel(-v * 1e3f, v * 1e3f);
        EXPECT_EQ(f.x, g.x) << v;
        EXPECT_EQ(f.y, g.y) << v;
    }
    EXPECT_NEAR(camera.Width(), 130, 0.02);
    EXPECT_NEAR(camera.Height(), 100, 1e-9);
    const PixelPoint nan = FarCameraPixel(Camera{3, 4, 2}, std::nanf(""), 4);
    EXPECT_EQ(nan.x, RoundToPixel(-3 * 2 * kScenePixelsPerUnitX));
    EXPECT_EQ(nan.y, 0);
}

// A wheel turn keeps the scene position under the pointer there, and the zoom within 1 … 8.
TEST(Camera, ZoomKeepsThePositionUnderThePointer) {
    struct Case {
        Camera from;
        double zoom;
        int px, py;
        double expectedZoom;
    };
    const Case cases[] = {
        {{}, 2, 446, 324, 2},
        {{}, 8, 0, 0, 8},
        {{}, 20, 892, 648, 8},
        {{10, 5, 4}, 0.5, 100, 600, 1},
        {{10, 5, 4}, 4 * 1.25, 17, 3, 5},
        {{9000, 0, 1}, 3, 500, 200, 3},
    };
    for (const Case& c : cases) {
        const Camera zoomed = ZoomedAbout(c.from, c.zoom, c.px, c.py);
        EXPECT_EQ(zoomed.zoom, c.expectedZoom);
        const auto [x0, y0] = CameraScenePosition(c.from, c.px, c.py);
        const auto [x1, y1] = CameraScenePosition(zoomed, c.px, c.py);
        EXPECT_NEAR(x1, x0, 1e-3) << c.zoom;
        EXPECT_NEAR(y1, y0, 1e-3) << c.zoom;
    }
    const Camera from{1, 2, 3};
    EXPECT_EQ(ZoomedAbout(from, std::numeric_limits<double>::infinity(), 5, 5), from);
}

TEST(Camera, PanMovesTheSceneWithTheDrag) {
    const Camera from{20, 10, 4};
    const auto [x, y] = CameraScenePosition(from, 100, 200);
    const Camera panned = Panned(from, 37, -21);
    const auto [x1, y1] = CameraScenePosition(panned, 137, 179);
    EXPECT_NEAR(x1, x, 1e-4);
    EXPECT_NEAR(y1, y, 1e-4);
}

// The camera moves only when the point leaves the band inside the margins, then just enough to
// bring it back to the band's edge; it stays within the track.
TEST(Camera, FollowKeepsThePointInsideTheMargins) {
    const Camera zoomed{100, 30, 4};
    const double w = zoomed.Width(), h = zoomed.Height();
    struct Case {
        Camera from;
        double x, y;
        TrackShape track;
        double left, top;
    };
    const Case cases[] = {
        // Inside the band: no move.
        {zoomed, 100 + w / 2, 30 + h / 2, TrackShape::Long, 100, 30},
        // Ahead of it: the point sits at the band's right edge.
        {zoomed, 200, 30 + h / 2, TrackShape::Long, 200 - (1 - kFollowMarginX) * w, 30},
        // Behind it, and below it.
        {zoomed, 101, 30 + h, TrackShape::Long, 101 - kFollowMarginX * w,
         30 + h - (1 - kFollowMarginY) * h},
        // Near the left wall the view stops at x = 0, near the floor at y = 100.
        {zoomed, 2, 99, TrackShape::Long, 0, 100 - h},
        // Near the far wall it stops there.
        {zoomed, 9999, 50, TrackShape::Long, 10000 - w, 30},
        // The whole height at 1×: no vertical move; the arena's view barely moves at all.
        {{}, 95, 98, TrackShape::Long, 95 - (1 - kFollowMarginX) * Camera{}.Width(), 0},
        {{}, 129, 98, TrackShape::Arena, 130 - Camera{}.Width(), 0},
        // A position that is not a number leaves the camera.
        {zoomed, std::nan(""), 10, TrackShape::Long, 100, 30},
    };
    for (const Case& c : cases) {
        const Camera followed = Followed(c.from, c.x, c.y, c.track);
        EXPECT_NEAR(followed.left, c.left, 1e-9) << c.x << " " << c.y;
        EXPECT_NEAR(followed.top, c.top, 1e-9) << c.x << " " << c.y;
        EXPECT_EQ(followed.zoom, c.from.zoom);
    }
}

// A view kept on the track stops at its walls, its ceiling and the floor's edge; the arena at
// 1× is the default camera whatever the offset, the long track's length is the view's to roam.
TEST(Camera, KeptOnTrackStopsAtTheEdges) {
    const double w8 = Camera{0, 0, 8}.Width(), h8 = Camera{0, 0, 8}.Height();
    struct Case {
        Camera from;
        TrackShape track;
        double left, top;
    };
    const Case cases[] = {
        {{50, 40, 8}, TrackShape::Arena, 50, 40},
        {{-5, -3, 8}, TrackShape::Arena, 0, 0},
        {{200, 95, 8}, TrackShape::Arena, 130 - w8, 100 - h8},
        {{0.01, 0.01, 1}, TrackShape::Arena, 0, 0},
        {{-20, 30, 1}, TrackShape::Arena, 0, 0},
        {{200, 0, 1}, TrackShape::Long, 200, 0},
        {{20000, 0, 2}, TrackShape::Long, 10000 - Camera{0, 0, 2}.Width(), 0},
    };
    for (const Case& c : cases) {
        const Camera kept = KeptOnTrack(c.from, c.track);
        EXPECT_NEAR(kept.left, c.left, 1e-9) << c.from.left;
        EXPECT_NEAR(kept.top, c.top, 1e-9) << c.from.top;
        EXPECT_EQ(kept.zoom, c.from.zoom);
    }
    EXPECT_TRUE(KeptOnTrack({3, 2, 1}, TrackShape::Arena).IsDefault());
}

// A walker going on and back along the long track, followed at each step, stays in view.
TEST(Camera, FollowedWalkStaysInView) {
    Camera camera{0, 0, 2};
    double x = 40;
    for (int step = 0; step < 4000; ++step) {
        x += step < 3000 ? 1.7 + std::sin(step * 0.1) : -2.9;
        const double y = 80 + 15 * std::sin(step * 0.05);
        camera = Followed(camera, x, y, TrackShape::Long);
        const PixelPoint p = CameraPixel(camera, static_cast<float>(x), static_cast<float>(y));
        ASSERT_GE(p.x, 0) << step;
        ASSERT_LT(p.x, kSceneViewPixelWidth) << step;
        ASSERT_GE(p.y, 0) << step;
        ASSERT_LT(p.y, kSceneViewPixelHeight) << step;
    }
}

TEST(Camera, DistanceMarksInView) {
    struct Case {
        Camera camera;
        int first, last;
    };
    const Case cases[] = {
        {{}, 0, 12},
        {{995, 0, 1}, 100, 112},
        {{1000, 0, 8}, 100, 101},
        {{9900, 0, 1}, 990, 1000},
        {{-50, 0, 1}, 0, 7},
    };
    for (const Case& c : cases) {
        const DistanceMarks marks = VisibleDistanceMarks(c.camera, TrackShape::Long);
        EXPECT_EQ(marks.first, c.first) << c.camera.left;
        EXPECT_EQ(marks.last, c.last) << c.camera.left;
    }
    const DistanceMarks none = VisibleDistanceMarks(Camera{10100, 0, 1}, TrackShape::Long);
    EXPECT_LT(none.last, none.first);
}

std::vector<Pixel> Pixels(const RasterSurface& s) {
    const Pixel* p = s.ScreenPixels();
    return {p, p + static_cast<std::size_t>(s.PixelWidth()) * s.PixelHeight()};
}

Scene EditedScene() {
    Scene scene = GridScene(12, 9, 3);
    SoedinTochkiVRadiuse(scene, 4.5f);
    scene.design.PolygonVertices = {0, 11, 107, 96};
    scene.design.PolygonCount = 4;
    scene.design.PolygonShown = kTrue;
    scene.editor.HotPoint = 13;
    return scene;
}

// The default camera draws what drawing without one draws, in the editor and in a frame.
TEST(CameraPicture, DefaultCameraDrawsThePictureWithout) {
    Scene scene = EditedScene();
    RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
    RasterSurface camPic = MakeSceneViewSurface(), camGrafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    Draw(scene, pic, grafik, polygonScreen);
    Draw(scene, camPic, camGrafik, polygonScreen, Camera{});
    EXPECT_EQ(Pixels(camPic), Pixels(pic));

    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
    DrawAnimationFrame(scene, camPic, camGrafik, polygonScreen, FrameView{});
    pic.Refresh();
    camPic.Refresh();
    EXPECT_EQ(Pixels(camPic), Pixels(pic));
}

// A surface that drew through one camera and then another shows what a fresh surface shows
// through the second: what it kept of the first picture (its layer, its grid) is not reused at
// another zoom or origin, and is reused again when the camera comes back.
TEST(CameraPicture, ChangingTheCameraRedrawsAsAFreshSurface) {
    // A small design in a corner leaves most of the picture to the grid alone.
    Scene corner = EmptyScene();
    AddPoint(corner, 20.5f, 20.5f);
    AddPoint(corner, 24.5f, 21.5f);
    AddPoint(corner, 22.5f, 25.5f);
    AddLink(corner, 0, 1);
    AddLink(corner, 1, 2);
    const Camera sequence[] = {{},
                               {5, 0, 1},
                               {5, 0, 2},
                               {5, 0, 2},
                               {},
                               {2.3, 1.1, 1},
                               {12.5, 7.25, 2},
                               {13.9, 7.25, 2},
                               {13.9, 8, 2},
                               {},
                               {}};
    for (const Scene& scene : {EditedScene(), corner}) {
        RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
        PolygonPixels polygonScreen;
        for (const Camera& camera : sequence) {
            Draw(scene, pic, grafik, polygonScreen, camera);
            RasterSurface freshPic = MakeSceneViewSurface(), freshGrafik = MakeMusclePanelSurface();
            Draw(scene, freshPic, freshGrafik, polygonScreen, camera);
            ASSERT_EQ(Pixels(pic), Pixels(freshPic)) << camera.left << " " << camera.zoom;
        }
    }
}

// Through a zoomed camera a point's ring is centred on the pixel CameraPixel gives, which is
// the pixel a click there reports.
TEST(CameraPicture, RingsSitWhereTheCameraPutsThem) {
    Scene scene = EmptyScene();
    AddPoint(scene, 40.5f, 30.5f);
    AddPoint(scene, 44.5f, 33.5f);
    AddLink(scene, 0, 1);
    const Camera camera{37.2, 25.9, 6};
    RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    Draw(scene, pic, grafik, polygonScreen, camera);
    const PixelPoint c = CameraPixel(camera, 40.5f, 30.5f);
    const int r = static_cast<int>(std::lround(camera.PixelsPerUnitX())); // radius 1
    const Pixel black = ToPixel(kBlack);
    EXPECT_EQ(pic.ScreenPixel(c.x - r, c.y), black);
    EXPECT_EQ(pic.ScreenPixel(c.x, c.y - r), black);
    EXPECT_NE(pic.ScreenPixel(c.x, c.y), black);
}

// On the long track the frame has no arc and marks the floor every 10 units wherever the camera
// is; the arena through the same camera has its arc and no marks.
TEST(CameraPicture, LongTrackFrameMarksTheFloor) {
    Scene scene = DefaultScene();
    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    scene.display.SoedinVisible = kFalse; // the floor alone
    RasterSurface pic = MakeSceneViewSurface(), grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    const float floorY = static_cast<float>(99.0 + scene.display.PicCircleRadius);
    const Pixel background = ToPixel(kSceneViewBackground);
    for (const Camera camera : {Camera{}, Camera{1234.5, 0, 1}, Camera{1995, 75, 4}}) {
        for (TrackShape track : {TrackShape::Long, TrackShape::Arena}) {
            DrawAnimationFrame(scene, pic, grafik, polygonScreen, FrameView{camera, track});
            pic.Refresh();
            const DistanceMarks marks = VisibleDistanceMarks(camera, TrackShape::Long);
            ASSERT_LE(marks.first, marks.last);
            for (int k = marks.first; k <= marks.last; ++k) {
                const PixelPoint p =
                    CameraPixel(camera, static_cast<float>(k * kDistanceMarkStep), floorY - 1);
                const bool marked = pic.ScreenPixel(p.x, p.y) != background;
                EXPECT_EQ(marked, track == TrackShape::Long) << k;
            }
        }
    }
}

} // namespace
