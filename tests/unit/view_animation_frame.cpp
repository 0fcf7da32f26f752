// The animation frame, logged call by call on a recording surface and rendered into pixels.

#include "sim/Geometry.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Logs every call with its arguments, %.9g for coordinates.
class RecordingSurface : public Surface {
  public:
    // Tests read entries by position, so a drawing call adds exactly one entry, a polygon with all
    // its corners included, and the const getters add none.
    std::vector<std::string> log;

    void Clear() override { Add("Clear"); }
    void SetDrawWidth(int pixels) override {
        width_ = pixels;
        Add("Width " + std::to_string(pixels));
    }
    int DrawWidth() const override { return width_; }
    void SetSolidLineStyle() override { Add("Solid"); }
    void SetDrawMode(DrawMode mode) override {
        Add(mode == DrawMode::Invert ? "Invert" : "CopyPen");
    }
    void SetFillStyle(FillStyle style) override {
        Add(style == FillStyle::Solid ? "FillSolid" : "FillTransparent");
    }
    void SetForeColor(Color color) override {
        fore_ = color;
        Add("Fore " + std::to_string(color));
    }
    Color ForeColor() const override { return fore_; }
    void Point(float x, float y) override { Add("Point " + Xy(x, y)); }
    void Line(float x1, float y1, float x2, float y2) override {
        Add("Line " + Xy(x1, y1) + " " + Xy(x2, y2));
    }
    // The colour goes last, in decimal after " c". WithoutArc tells these lines from foreground
    // ones by that mark, so a change of format has to reach both places.
    void Line(float x1, float y1, float x2, float y2, Color color) override {
        Add("Line " + Xy(x1, y1) + " " + Xy(x2, y2) + " c" + std::to_string(color));
    }
    void Circle(float x, float y, float radius) override {
        Add("Circle " + Xy(x, y) + " " + Num(radius));
    }
    void Circle(float x, float y, float radius, Color color) override {
        Add("Circle " + Xy(x, y) + " " + Num(radius) + " c" + std::to_string(color));
    }
    void GridDots(int columns, int rows) override {
        Add("GridDots " + std::to_string(columns) + " " + std::to_string(rows));
    }
    float ScaleWidth() const override { return scaleWidth; }
    void SetPersistentDrawing(bool on) override { Add(on ? "Persistent" : "Transient"); }
    void Refresh() override { Add("Refresh"); }
    void MoveToEx(int x, int y) override {
        Add("MoveTo " + std::to_string(x) + "," + std::to_string(y));
    }
    void LineTo(int x, int y) override {
        Add("LineTo " + std::to_string(x) + "," + std::to_string(y));
    }
    void Polygon(const PixelPoint* corners, int count) override {
        std::string text = "Polygon";
        for (int i = 0; i < count; ++i) {
            text.append(" ").append(std::to_string(corners[i].x));
            text.append(",").append(std::to_string(corners[i].y));
        }
        Add(text);
    }

    float scaleWidth = 1;

    // rfind with position 0 can match at the start of an entry and nowhere else, so this is a
    // starts-with test. "Line " with its space leaves out the LineTo entries.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : log) {
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // The log without the 17 segments of the arc (lines in the foreground colour that do not
    // start at x = 0), which ArcIsSeventeenSegments checks on its own.
    std::vector<std::string> WithoutArc() const {
        std::vector<std::string> kept;
        for (const std::string& line : log) {
            const bool arc = line.rfind("Line ", 0) == 0 && line.rfind("Line 0,", 0) != 0 &&
                             line.find(" c") == std::string::npos;
            if (!arc) {
                kept.push_back(line);
            }
        }
        return kept;
    }

    // Nine significant digits tell any two different floats apart, so equal text means equal
    // coordinates: 0.3f becomes 0.300000012. It is public because the tests build expected entries
    // with it.
    static std::string Num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        return text;
    }

  private:
    static std::string Xy(float x, float y) { return Num(x) + "," + Num(y); }
    void Add(std::string text) { log.push_back(std::move(text)); }

    int width_ = 1;
    Color fore_ = kBlack;
};

// A frame drawn with a fresh polygon cache, which has no room for the pixels yet.
void DrawFrame(const Scene& scene, Surface& pic, Surface& grafik) {
    PolygonPixels polygonScreen;
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
}

// Three points: 0 and 1 at their link's target length, 2 stretched 1 % from 0.
Scene MakeFrameScene() {
    Scene scene;
    scene.display.SoedinVisible = kTrue;
    scene.display.PicDrawWidth = 1;
    scene.display.PicCircleRadius = 0.3f;
    // rebuild takes the last index, not the count: 2 gives points 0 to 2, and rebuild(1) below
    // gives links 0 and 1.
    scene.sim.Points.rebuild(2);
    // Link 0 spans 10 and link 1 spans 101, against target lengths of 10 and 100. That gives red 0
    // for the first and red 212 for the second.
    const float positions[][2] = {{10, 10}, {20, 10}, {10, 111}};
    for (int i = 0; i <= 2; ++i) {
        scene.sim.Points[i].GoalX = positions[i][0];
        scene.sim.Points[i].GoalY = positions[i][1];
        scene.sim.Points[i].Alive = kTrue;
    }
    scene.sim.Links.rebuild(1);
    scene.sim.Links[0] = {1, 0, kFalse, 0, 10, 0, 10, kFalse, 1, kTrue};
    scene.sim.Links[1] = {2, 0, kFalse, 0, 100, 0, 100, kFalse, 1, kTrue};
    return scene;
}

// The expected values follow 255 - 255 / (1 + 500 * strain), strain being |d - target| / target.
// At 0.2 % that is 255 - 255 / 2 = 127.5 and at 1 % it is 255 - 255 / 6 = 212.5; both go to the
// even neighbour, 128 and 212. A target of zero or less and a NaN length are pinned at 255.
TEST(LinkStrainRed, GrowsWithStrainEitherWay) {
    struct Case {
        double d;
        float target;
        int red;
    };
    const Case cases[] = {
        {500, 500, 0},   // at the target length: black
        {501, 500, 128}, // 0.2 %: 127.5, half to even
        {101, 100, 212}, // 1 %: 212.5, half to even
        {99, 100, 212},  // compressed as much
        {1e9, 1, 255},   // far stretched
        {0, 1, 254},     // collapsed: 255 - 255 / 501
        {5, 0, 255},     // no target length: full red
        {5, -2, 255},    // negative target length (a muscle with a large bias)
        {std::numeric_limits<double>::quiet_NaN(), 1, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkStrainRed(c.d, c.target), c.red) << c.d << " " << c.target;
    }
}

TEST(LinkStrainRed, IsTheFormulaRoundedHalfToEven) {
    // Lengths that make r land on or near a half, and random ones.
    std::uint32_t state = 7;
    // The seed is fixed, so a failing pair comes back on the next run. The state wraps modulo
    // 2^32, and its upper 24 bits divided by 2^24 give a value from 0 to just below 1.
    auto unit = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < 100000; ++i) {
        const float target = static_cast<float>(i % 3 == 0 ? 1 + unit() * 40 : (i % 40) + 1);
        // Even rounds take a random strain of up to 2.5 % either way. Odd rounds make 500 * strain
        // a multiple of one half from 0 to 3; the value 1 gives r = 127.5, right on the rounding
        // edge.
        const double d = i % 2 == 0 ? target * (1 + (unit() - 0.5) * 0.05)
                                    : target + target / 500.0 * (i % 7) * 0.5;
        const double r = 255 - 255 / (1 + 500 * std::fabs(d - target) / target);
        // nearbyint follows the current rounding mode, which by default sends halves to the even
        // neighbour.
        ASSERT_EQ(LinkStrainRed(d, target), static_cast<int>(std::nearbyint(r)))
            << d << " " << target;
    }
}

TEST(DrawAnimationFrame, SceneViewCallsInOrder) {
    Scene scene = MakeFrameScene();
    RecordingSurface pic, grafik;
    DrawFrame(scene, pic, grafik);
    // The floor and the rings are logged in user units, the links in pixels. At 6.87 pixels per
    // unit across and 6.49 down, point 0 at (10, 10) is 68.7 and 64.9, rounded to 69,65. The floor
    // lies at 99 plus the ring radius 0.3. Link 0 is at its target length, hence Fore 0 before it.
    const std::vector<std::string> expected = {
        "Clear",
        "Width 2",
        "Solid",
        "Line 0,99.3000031 130,99.3000031",
        "Width 1",
        "Solid",
        "Fore 0",
        "Width 1",
        "MoveTo 137,65", // from P1 to P2
        "LineTo 69,65",
        "Fore " + std::to_string(Rgb(212, 0, 0)),
        "Width 1",
        "MoveTo 69,720",
        "LineTo 69,65",
        "Fore 0",
        "Width 3",
        "Circle 10,10 0.300000012",
        "Circle 20,10 0.300000012",
        "Circle 10,111 0.300000012",
    };
    EXPECT_EQ(pic.WithoutArc(), expected);
    // Without muscles the panel shows only its guide lines, the wave and the mid line.
    EXPECT_EQ(grafik.log.front(), "Clear");
    EXPECT_EQ(grafik.Count("Line "), 19 + 31 + 1);
    EXPECT_EQ(grafik.Count("Circle"), 0);
}

TEST(DrawAnimationFrame, ArcIsSeventeenSegments) {
    Scene scene = MakeFrameScene();
    RecordingSurface pic, grafik;
    DrawFrame(scene, pic, grafik);
    // The arc is whatever WithoutArc drops, taken as the difference between the full and the
    // filtered log, so the rule for it is written once.
    const std::vector<std::string> others = pic.WithoutArc();
    std::vector<std::string> arc;
    for (const std::string& line : pic.log) {
        if (std::find(others.begin(), others.end(), line) == others.end()) {
            arc.push_back(line);
        }
    }
    // There are seventeen start angles, from -0.8 to 0.8 in steps of 0.1. The size is asserted
    // first because front and back need a vector that is not empty.
    ASSERT_EQ(arc.size(), 17u);
    // Gives a point of the arc around (50, 50) with radius 80, narrowed to float at the end. The
    // last segment runs from 0.8 to 0.9, past the last start angle.
    auto end = [](float angle) {
        return RecordingSurface::Num(static_cast<float>(50 + PolarX(angle, 80))) + "," +
               RecordingSurface::Num(static_cast<float>(50 + PolarY(angle, 80)));
    };
    EXPECT_EQ(arc.front(), "Line " + end(-0.8f) + " " + end(static_cast<float>(-0.8 + 0.1)));
    EXPECT_EQ(arc.back(), "Line " + end(0.8f) + " " + end(static_cast<float>(0.8 + 0.1)));
}

TEST(DrawAnimationFrame, CircleRadiusSetsPenWidthAndFloor) {
    struct Case {
        float radius;
        int circles;
        std::string width; // pen width set before the circles
        std::string floor;
    };
    // The floor sits at 99 plus the radius, with or without rings. Rings appear from a radius of
    // 0.1 on: 0.09 draws none, 0.1 draws all three. An empty width marks a row whose pen is not
    // looked at.
    const Case cases[] = {
        {0, 0, "", "Line 0,99 130,99"},
        {0.09f, 0, "", "Line 0,99.0899963 130,99.0899963"},
        {0.1f, 3, "Width 1", "Line 0,99.0999985 130,99.0999985"},
        {0.3f, 3, "Width 3", "Line 0,99.3000031 130,99.3000031"},
        {0.5f, 3, "Width 6", "Line 0,99.5 130,99.5"},
    };
    for (const Case& c : cases) {
        Scene scene = MakeFrameScene();
        scene.display.PicCircleRadius = c.radius;
        RecordingSurface pic, grafik;
        DrawFrame(scene, pic, grafik);
        // Clear, Width 2 and Solid come before the floor, which makes it entry 3 whatever the
        // radius.
        EXPECT_EQ(pic.log[3], c.floor) << c.radius;
        EXPECT_EQ(pic.Count("Circle"), c.circles) << c.radius;
        if (c.circles > 0) {
            // The pen width is set right before the first ring, so the entry in front of it is
            // compared. Without a hit the step back would land on an unrelated entry, hence the
            // assertion in between.
            const auto first = std::find(pic.log.begin(), pic.log.end(),
                                         "Circle 10,10 " + RecordingSurface::Num(c.radius));
            ASSERT_NE(first, pic.log.end());
            EXPECT_EQ(*(first - 1), c.width);
        }
    }
}

TEST(DrawAnimationFrame, HiddenLinksLeaveArenaAndPolygon) {
    Scene scene = MakeFrameScene();
    scene.display.SoedinVisible = kFalse;
    scene.design.PolygonShown = kTrue;
    scene.design.PolygonVertices = {0, 1, 2};
    scene.design.PolygonCount = 3;
    RecordingSurface pic, grafik;
    DrawFrame(scene, pic, grafik);
    EXPECT_EQ(pic.Count("MoveTo"), 0);
    EXPECT_EQ(pic.Count("Circle"), 0);
    // These are the floor and the 17 segments of the arc.
    EXPECT_EQ(pic.Count("Line "), 18);
    const std::vector<std::string> tail(pic.log.end() - 4, pic.log.end());
    const std::vector<std::string> expected = {"Width 1", "FillSolid",
                                               "Polygon 69,65 137,65 69,720", "FillTransparent"};
    EXPECT_EQ(tail, expected);
}

TEST(DrawAnimationFrame, PolygonSkipsCornersThatNameNoPoint) {
    Scene scene = MakeFrameScene();
    scene.design.PolygonShown = kTrue;
    // Points run from 0 to 2, so 7 and -1 name none and drop out while the other corners keep
    // their order. FillTransparent is the last entry, which puts the polygon one before it.
    scene.design.PolygonVertices = {0, 7, 2, -1};
    scene.design.PolygonCount = 4;
    RecordingSurface pic, grafik;
    DrawFrame(scene, pic, grafik);
    EXPECT_EQ(pic.log[pic.log.size() - 2], "Polygon 69,65 69,720");

    // A count beyond the corners held, and no room for the pixels yet: nothing is overrun.
    scene.design.PolygonCount = 9;
    pic.log.clear();
    DrawFrame(scene, pic, grafik);
    EXPECT_EQ(pic.log[pic.log.size() - 2], "Polygon 69,65 69,720");
}

TEST(DrawAnimationFrame, MusclePanelCallsInOrder) {
    Scene scene = MakeFrameScene();
    scene.sim.SimTime = 0.75f;
    scene.sim.Links[1].IsMuscle = kTrue;
    scene.sim.Links[1].MusclePhase = 2;
    scene.sim.Links[1].MuscleBias = 0.25f;
    RecordingSurface pic, grafik;
    grafik.scaleWidth = 1;
    DrawFrame(scene, pic, grafik);
    const std::vector<std::string>& log = grafik.log;
    // The terms follow the log: Clear, pen width, 19 guide lines, pen width and bar, Invert, 31
    // wave segments, CopyPen, pen width and mid line, pen width and dot. The fixed indices below
    // depend on this total of 60, so it is asserted first.
    ASSERT_EQ(log.size(), 1u + 1 + 19 + 2 + 1 + 31 + 1 + 2 + 2);
    EXPECT_EQ(log[0], "Clear");
    EXPECT_EQ(log[1], "Width 1");
    EXPECT_EQ(log[2], "Line 0,0.785000026 1,0.785000026 c" + std::to_string(0x808080));
    // Guide lines stand 0.785 apart, so the nineteenth is at 19 * 0.785 = 14.915.
    EXPECT_EQ(log[20], "Line 0,14.915 1,14.915 c" + std::to_string(0x808080));
    EXPECT_EQ(log[21], "Width 2");
    // The bar lies at the muscle's phase, 2, and runs from the bias 0.25 to 0.5 * sin(0.75 + 2) +
    // 0.5, about 0.691. The simulation time shifts the wave by the same 0.75, so the end of the
    // bar sits on the curve.
    const float barEnd = static_cast<float>(0.5 * std::sin(0.75 + 2.0) + 0.5);
    EXPECT_EQ(log[22],
              "Line 0.25,2 " + RecordingSurface::Num(barEnd) + ",2 c" + std::to_string(kBlue));
    EXPECT_EQ(log[23], "Invert");
    const float waveTop = static_cast<float>(0.5 * std::sin(0 + 0.75) + 0.5);
    const float waveNext = static_cast<float>(0.5 * std::sin(0.5 + 0.75) + 0.5);
    EXPECT_EQ(log[24], "Line " + RecordingSurface::Num(waveTop) + ",0 " +
                           RecordingSurface::Num(waveNext) + ",0.5");
    // Entry 54 is the 31st segment of the wave, which ends at 31 * 0.5 = 15.5.
    EXPECT_EQ(log[54].substr(log[54].size() - 5), ",15.5");
    EXPECT_EQ(log[55], "CopyPen");
    EXPECT_EQ(log[56], "Width 1");
    EXPECT_EQ(log[57], "Line 0.5,0 0.5,80 c" + std::to_string(0x808080));
    EXPECT_EQ(log[58], "Width 2");
    EXPECT_EQ(log[59], "Circle 0.25,2 0.0500000007");
}

TEST(DrawAnimationFrame, RendersStrainColouredLinksOnTheSceneView) {
    Scene scene = MakeFrameScene();
    scene.sim.Links[0].TargetLength = 5; // 10 long: k = 500, red 254
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    DrawFrame(scene, pic, grafik);
    // The frame's own call list holds no Refresh, so the test calls it before reading screen
    // pixels.
    pic.Refresh();
    // The link from (10, 10) to (20, 10) runs along pixel row 65.
    EXPECT_EQ(ToColor(pic.ScreenPixel(103, 65)), Rgb(254, 0, 0));
    EXPECT_EQ(ToColor(pic.ScreenPixel(400, 300)), kSceneViewBackground);
    // The ring of point (10, 10), radius 0.3 units (about 2 pixels), drawn in black.
    int black = 0;
    // The window reaches 5 pixels either way from the point's pixel, 69,65. The links that meet
    // there are red, so black pixels come from the ring.
    for (int y = 60; y <= 70; ++y) {
        for (int x = 64; x <= 74; ++x) {
            black += ToColor(pic.ScreenPixel(x, y)) == kBlack ? 1 : 0;
        }
    }
    EXPECT_GT(black, 4);
}

TEST(DrawAnimationFrame, RendersThePolygonOverTheLinks) {
    Scene scene = MakeFrameScene();
    scene.design.PolygonShown = kTrue;
    scene.design.PolygonVertices = {0, 1, 2};
    scene.design.PolygonCount = 3;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    DrawFrame(scene, pic, grafik);
    pic.Refresh();
    // At row 150 the triangle reaches from x = 69 to about 128, so 80 is inside it and 200 below
    // is outside.
    EXPECT_EQ(ToColor(pic.ScreenPixel(80, 150)), kSceneViewFillColor);
    EXPECT_EQ(ToColor(pic.ScreenPixel(69, 400)), kBlack); // outline over the link from 2 to 0
    EXPECT_EQ(ToColor(pic.ScreenPixel(200, 150)), kSceneViewBackground);
}

TEST(DrawAnimationFrame, RunawayPositionsStayDrawable) {
    Scene scene = MakeFrameScene();
    scene.sim.Points[1].GoalX = std::numeric_limits<float>::infinity();
    scene.sim.Points[2].GoalY = std::numeric_limits<float>::quiet_NaN();
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    DrawFrame(scene, pic, grafik);
    RecordingSurface log, panel;
    DrawFrame(scene, log, panel);
    // 687000000 is 6.87 * 100000000, so an infinite coordinate is limited to 1e8 units, which
    // still fits an int after scaling. Point 1 is the P1 end of link 0 and therefore the MoveTo.
    EXPECT_EQ(log.Count("MoveTo 687000000,65"), 1);
}

} // namespace
