/*
 * Checks the scene drawing in two ways. The first hands Draw two recording surfaces that write
 * into one log, then compares the text, with runs of panel lines folded together, against blocks
 * of expected calls joined in drawing order. The second draws on real raster surfaces and reads
 * back screen pixels at user positions, so it sees what covers what. Both start from a scene set
 * up by RunStartup and change only the records or editor state under test. The last tests cover
 * the picture kept between draws and the final refresh.
 */
#include "scene/Startup.h"
#include "view/EditorColors.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A surface that logs every call as text, "<name> <call>", into a log shared by both views.
class RecordingSurface : public Surface {
  public:
    RecordingSurface(std::string name, std::vector<std::string>& log, float scaleWidth)
        : name_(std::move(name)), log_(log), scaleWidth_(scaleWidth) {}

    void Clear() override { Add("Clear"); }
    void SetDrawWidth(int pixels) override {
        width_ = pixels;
        Add("Width " + std::to_string(pixels));
    }
    // The const queries answer from stored values and leave no log entry, so how often the drawing
    // code asks for them does not affect the expected lists.
    int DrawWidth() const override { return width_; }
    void SetSolidLineStyle() override { Add("Solid"); }
    void SetDrawMode(DrawMode mode) override { Add("Mode " + std::to_string(int(mode))); }
    void SetFillStyle(FillStyle style) override {
        Add(style == FillStyle::Solid ? "Fill solid" : "Fill transparent");
    }
    void SetForeColor(Color color) override {
        fore_ = color;
        Add("Fore " + Hex(color));
    }
    Color ForeColor() const override { return fore_; }
    void Point(float x, float y) override { Add("Point " + Num(x) + "," + Num(y)); }
    // Forwards with the current fore colour, so both forms log the same text and an expected line
    // always names the colour really used. Circle does the same.
    void Line(float x1, float y1, float x2, float y2) override { Line(x1, y1, x2, y2, fore_); }
    void Line(float x1, float y1, float x2, float y2, Color color) override {
        Add("Line " + Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + " " + Hex(color));
    }
    void Circle(float x, float y, float radius) override { Circle(x, y, radius, fore_); }
    void Circle(float x, float y, float radius, Color color) override {
        Add("Circle " + Num(x) + "," + Num(y) + " r" + Num(radius) + " " + Hex(color));
    }
    void GridDots(int columns, int rows) override {
        Add("Grid " + std::to_string(columns) + "x" + std::to_string(rows));
    }
    float ScaleWidth() const override { return scaleWidth_; }
    void SetPersistentDrawing(bool on) override { Add(on ? "Persistent on" : "Persistent off"); }
    void Refresh() override { Add("Refresh"); }
    void MoveToEx(int x, int y) override { Add("MoveTo " + Num(x) + "," + Num(y)); }
    void LineTo(int x, int y) override { Add("LineTo " + Num(x) + "," + Num(y)); }
    void Polygon(const PixelPoint* corners, int count) override {
        std::string text = "Polygon";
        for (int k = 0; k < count; ++k) {
            text.append(" ").append(Num(corners[k].x)).append(",").append(Num(corners[k].y));
        }
        Add(text);
    }

  private:
    static std::string Num(double v) {
        // %g drops trailing zeros and rounds to six digits, which lets the expected texts use
        // plain numbers: 8.0 gives "8", and 0.6f, slightly off as a double, still gives "0.6".
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return buffer;
    }
    static std::string Hex(Color color) {
        char buffer[16];
        // The digits read blue, green, red: "#FF0000" is the blue of the muscles and "#0000FF" the
        // red of hot links.
        std::snprintf(buffer, sizeof buffer, "#%06X", color);
        return buffer;
    }
    void Add(const std::string& text) { log_.push_back(name_ + " " + text); }

    std::string name_;
    // Held by reference so that calls on the two surfaces interleave in the order they were made.
    // The vector has to outlive the surface.
    std::vector<std::string>& log_;
    float scaleWidth_;
    int width_ = 1;
    Color fore_ = kBlack;
};

// Consecutive panel lines of one colour (the wave, the guide lines) shown as one entry, so that
// the order of the steps reads at a glance.
std::vector<std::string> Summary(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    int run = 0;
    std::string runColour;
    // Writes out the pending run, if there is one, and resets the count. With no run it does
    // nothing, so it can be called before each ordinary entry.
    const auto flush = [&] {
        if (run > 0) {
            out.push_back("grafik Line " + runColour + " x" + std::to_string(run));
        }
        run = 0;
    };
    for (const std::string& entry : log) {
        // A search limited to position 0, that is, a prefix test. The space after "Line" keeps
        // "grafik LineTo" entries out of the runs.
        if (entry.rfind("grafik Line ", 0) == 0) {
            // The colour is the text after the last space. The coordinates are dropped here, so
            // the order tests check only the colour and number of panel lines; the pixel tests
            // check where they lie.
            const std::string colour = entry.substr(entry.rfind(' ') + 1);
            // A change of colour ends the run even with nothing logged in between: two black lines
            // followed by a grey one become "#000000 x2" and "#808080 x1".
            if (run > 0 && colour != runColour) {
                flush();
            }
            runColour = colour;
            ++run;
            continue;
        }
        flush();
        out.push_back(entry);
    }
    // A run at the very end has no later entry to push it out.
    flush();
    return out;
}

// The log is declared before the surfaces that refer to it, so it is built first and destroyed
// last. Keep that order.
struct Recorded {
    std::vector<std::string> log;
    RecordingSurface pic{"pic", log, 129.94f};
    RecordingSurface grafik{"grafik", log, 1};
    PolygonPixels polygonScreen;

    // Clears the log first, so one object can draw many pictures and each result covers only its
    // own. The unfolded entries stay in log until the next call, and some tests index them from
    // the end. The :: is needed because the plain name would find this member.
    std::vector<std::string> Draw(const Scene& scene) {
        log.clear();
        ::Draw(scene, pic, grafik, polygonScreen);
        return Summary(log);
    }
};

// Three points and two links: point 0 selected, link 0 a muscle, link 1 selected.
Scene SmallScene() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    // The argument is the last index, not the count: 2 gives points 0 to 2, and -1 elsewhere gives
    // an empty list.
    scene.design.Points.rebuild(2);
    const float xy[3][2] = {{5.5f, 5.5f}, {10.5f, 5.5f}, {10.5f, 10.5f}};
    for (int k = 0; k < 3; ++k) {
        scene.design.Points[k].X = xy[k][0];
        scene.design.Points[k].Y = xy[k][1];
        scene.design.Points[k].Alive = kTrue;
    }
    scene.design.Points[0].Selected = kTrue;
    scene.design.Links.rebuild(1);
    // Filled by position, so the order of the fields in SceneLink matters. The link runs from
    // point 1 to point 0, its scene ring falls at x = (10.5 + 5.5) / 2 = 8, and its panel dot at
    // 0.25 across and 1.25 down.
    scene.design.Links[0] = {1, 0, kTrue, 1.25f, 5, 0.25f, 0, kFalse, 1, kTrue};
    scene.design.Links[1] = {2, 1, kFalse, 0, 5, 0, 0, kTrue, 1, kTrue};
    return scene;
}

// The black wave, the bar of the one muscle, then the grey guide lines. Without a muscle only the
// blue entry goes; both width calls around it remain, as the empty scene test expects.
const std::vector<std::string> kPanelFirstPart = {
    "grafik Width 2",         "grafik Line #000000 x61", "grafik Width 1",
    "grafik Line #FF0000 x1", "grafik Width 1",          "grafik Line #808080 x20",
};

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Six entries open each picture. Other tests reach the design steps by the offset 6, so adding or
// removing an entry here means changing those offsets too.
const std::vector<std::string> kStart = {
    "pic Solid", "pic Clear", "grafik Clear", "pic Width 1", "pic Fore #000000", "pic Grid 131x100",
};
// Links come first, each grey line after the green band if the link is selected, then the muscles
// again in blue, then the points on top. The pen goes to width 2 for a band and back to 1 for the
// grey line, which leaves a green edge visible.
const std::vector<std::string> kDesign = {
    "pic Width 1",
    "pic Line 10.5,5.5-5.5,5.5 #606060",
    "pic Width 2",
    "pic Line 10.5,10.5-10.5,5.5 #00C000",
    "pic Width 1",
    "pic Line 10.5,10.5-10.5,5.5 #606060",
    "pic Line 10.5,5.5-5.5,5.5 #FF0000",
    "pic Width 2",
    "pic Circle 5.5,5.5 r1 #00C000",
    "pic Circle 10.5,5.5 r1 #000000",
    "pic Circle 10.5,10.5 r1 #000000",
};
// The three width calls are made even when no muscle exists; each muscle adds one ring at its
// midpoint on the scene view and one dot on the panel.
const std::vector<std::string> kMuscleRings = {
    "pic Width 3",    "pic Circle 8,5.5 r0.3 #FF0000",         "pic Width 2",
    "grafik Width 1", "grafik Circle 0.25,1.25 r0.05 #000000",
};
const std::vector<std::string> kEnd = {"pic Refresh", "grafik Refresh"};

TEST(DrawOrder, PointModeWithHotPoint) {
    Scene scene = SmallScene();
    // Point 1 is an end of both links, so both are redrawn in red. The marks come after the
    // design, to cover it, and before the muscle rings. The last width call puts the pen back from
    // 6 to 2.
    scene.editor.HotPoint = 1;
    Recorded recorded;
    const std::vector<std::string> hot = {
        "pic Line 10.5,5.5-5.5,5.5 #0000FF",
        "pic Line 10.5,10.5-10.5,5.5 #0000FF",
        "pic Width 6",
        "pic Circle 10.5,5.5 r0.6 #0000B9",
        "pic Width 2",
    };
    EXPECT_EQ(recorded.Draw(scene),
              Join({kStart, kDesign, kPanelFirstPart, hot, kMuscleRings, kEnd}));
}

TEST(DrawOrder, LinkModeMarksHotThenSelectedLink) {
    Scene scene = SmallScene();
    scene.editor.EditMode = kLinkMode;
    scene.editor.HotPoint = 1; // hover on points is not shown in link mode
    scene.editor.HotLink = 0;
    // Hot and selected are the same link here, so both markings appear in full and their order can
    // be seen: dark red ring first, red ring over it. On the panel the selected ring comes before
    // the wide blue dot of the hot muscle.
    scene.editor.SelectedLink = 0;
    Recorded recorded;
    const std::vector<std::string> marks = {
        "pic Line 10.5,5.5-5.5,5.5 #0000FF",     "pic Circle 8,5.5 r0.5 #0000B9",
        "pic Line 10.5,5.5-5.5,5.5 #0000FF",     "pic Circle 8,5.5 r0.5 #0000FF",
        "grafik Circle 0.25,1.25 r0.1 #0000FF",  "grafik Width 5",
        "grafik Circle 0.25,1.25 r0.05 #FF0000",
    };
    EXPECT_EQ(recorded.Draw(scene),
              Join({kStart, kDesign, kPanelFirstPart, kMuscleRings, marks, kEnd}));

    // A plain link is marked on the scene view only.
    scene.editor.HotLink = 1;
    // -1 means no selected link. Link 1 runs from (10.5, 10.5) to (10.5, 5.5), so its ring is
    // centred at y = 8. The panel pen is still set to 5, though no dot follows.
    scene.editor.SelectedLink = -1;
    const std::vector<std::string> plain = {"pic Line 10.5,10.5-10.5,5.5 #0000FF",
                                            "pic Circle 10.5,8 r0.5 #0000B9", "grafik Width 5"};
    EXPECT_EQ(recorded.Draw(scene),
              Join({kStart, kDesign, kPanelFirstPart, kMuscleRings, plain, kEnd}));
}

TEST(DrawOrder, PolygonModeFillsFromDesignPixels) {
    Scene scene = SmallScene();
    scene.editor.EditMode = kPolygonMode;
    // In this mode the hot point gets its ring alone: its links are not turned red and no wider
    // pen is set.
    scene.editor.HotPoint = 2;
    scene.design.PolygonVertices = {0, 1, 2};
    scene.design.PolygonCount = 3;
    scene.design.PolygonShown = kTrue;
    Recorded recorded;
    // 5.5 x 6.87 = 37.785, 10.5 x 6.87 = 72.135, 5.5 x 6.49 = 35.695, 10.5 x 6.49 = 68.145.
    const std::vector<std::string> polygon = {
        "pic Fill solid",
        "pic Polygon 38,36 72,36 72,68",
        "pic Fill transparent",
        "pic Circle 10.5,10.5 r0.6 #0000B9",
    };
    EXPECT_EQ(recorded.Draw(scene),
              Join({kStart, kDesign, kPanelFirstPart, kMuscleRings, polygon, kEnd}));
    // The corner pixels are also left in the caller's array, at the corner's own index: corner 2
    // is point 2, at (72.135, 68.145), rounded to (72, 68).
    EXPECT_EQ(recorded.polygonScreen[2].x, 72);
    EXPECT_EQ(recorded.polygonScreen[2].y, 68);

    // The polygon belongs to polygon mode only.
    for (const std::uint8_t mode : {kPointMode, kLinkMode}) {
        scene.editor.EditMode = mode;
        for (const std::string& entry : recorded.Draw(scene)) {
            EXPECT_EQ(entry.find("Polygon"), std::string::npos);
            EXPECT_EQ(entry.find("Fill"), std::string::npos);
        }
    }
}

TEST(DrawOrder, EmptyOrUnreadySceneShowsGridAndPanelOnly) {
    Scene empty;
    RunStartup(empty, StartupParameters{});
    empty.design.Points.rebuild(-1);
    empty.design.Links.rebuild(-1);
    Scene unready; // before start-up
    Recorded recorded;
    const std::vector<std::string> expected =
        Join({kStart,
              {"grafik Width 2", "grafik Line #000000 x61", "grafik Width 1", "grafik Width 1",
               "grafik Line #808080 x20", "pic Width 3", "pic Width 2", "grafik Width 1"},
              kEnd});
    EXPECT_EQ(recorded.Draw(unready), expected);
    // A ready scene without records only sets the pens of the design steps.
    std::vector<std::string> emptyExpected = expected;
    // Position 6 is just after the kStart entries, where the design steps belong. A ready scene
    // sets the link pen and the point pen there even with nothing to draw; an unready one skips
    // both.
    emptyExpected.insert(emptyExpected.begin() + 6, {"pic Width 1", "pic Width 2"});
    EXPECT_EQ(recorded.Draw(empty), emptyExpected);

    // Records that exist but are not yet ready are not drawn.
    Scene notReady = SmallScene();
    // The records are the ones that give two #606060 lines in kDesign, so the missing grey comes
    // from the ready flag alone.
    notReady.SceneReady = kFalse;
    for (const std::string& entry : recorded.Draw(notReady)) {
        EXPECT_EQ(entry.find("#606060"), std::string::npos) << entry;
    }
}

TEST(DrawOrder, StaleIndicesCountAsNone) {
    Scene scene = SmallScene();
    Recorded recorded;
    const std::vector<std::string> plain = recorded.Draw(scene);
    // The valid indices are 0 to 2 for points and 0 to 1 for links, so 3 and 2 are the first ones
    // past the end. Negative and very large values follow below.
    scene.editor.HotPoint = 3;
    scene.editor.HotLink = 2;
    scene.editor.SelectedLink = 7;
    EXPECT_EQ(recorded.Draw(scene), plain);
    scene.editor.HotPoint = -5;
    scene.editor.HotLink = 1 << 30;
    scene.editor.SelectedLink = -2;
    EXPECT_EQ(recorded.Draw(scene), plain);

    scene.editor.EditMode = kLinkMode;
    recorded.Draw(scene);
    // The last two entries are the refreshes, so the panel pen change stands third from the end. A
    // dot for a hot muscle would come after it and move it.
    EXPECT_EQ(recorded.log[recorded.log.size() - 3], "grafik Width 5");

    // Corners naming no point are left out of the polygon; too short a count is not trusted.
    scene.editor.EditMode = kPolygonMode;
    // Corners 40 and -1 name no point and the count claims nine corners where four are listed.
    // Points 0 and 2 remain, at pixels (38, 36) and (72, 68).
    scene.design.PolygonVertices = {0, 40, 2, -1};
    scene.design.PolygonCount = 9;
    scene.design.PolygonShown = kTrue;
    recorded.Draw(scene);
    // Fourth from the end, because the return to transparent fill and the two refreshes follow the
    // polygon.
    EXPECT_EQ(recorded.log[recorded.log.size() - 4], "pic Polygon 38,36 72,68");

    // A link whose endpoint is past the points is skipped, not dereferenced.
    scene.editor.EditMode = kPointMode;
    scene.design.Links[1].P1 = 30000;
    // The broken link still has point 1 as its other end, so hovering that point takes the hover
    // step to it as well as the design step. The text searched for is how its line starts when
    // whole; the hyphen keeps the circle at the same position from matching.
    scene.editor.HotPoint = 1;
    for (const std::string& entry : recorded.Draw(scene)) {
        EXPECT_EQ(entry.find("10.5,10.5-"), std::string::npos) << entry;
    }
}

// A point counts as selected when its flag is non-zero; link flags count only as -1.
TEST(DrawOrder, TruthOfTheFlags) {
    Scene scene = SmallScene();
    scene.design.Points[0].Selected = kFalse;
    scene.design.Points[2].Selected = 1;
    // 1 is non-zero but is not kTrue, so this link is no muscle and the next one is not selected,
    // while the same value does select point 2.
    scene.design.Links[0].IsMuscle = 1;
    scene.design.Links[1].Selected = 1;
    Recorded recorded;
    const std::vector<std::string> log = recorded.Draw(scene);
    // The six entries after kStart. There is no width 2 between the two grey lines, since no link
    // gets a band. The third circle follows at index 12.
    const std::vector<std::string> design(log.begin() + 6, log.begin() + 12);
    EXPECT_EQ(design, (std::vector<std::string>{
                          "pic Width 1",
                          "pic Line 10.5,5.5-5.5,5.5 #606060",
                          "pic Line 10.5,10.5-10.5,5.5 #606060",
                          "pic Width 2",
                          "pic Circle 5.5,5.5 r1 #000000",
                          "pic Circle 10.5,5.5 r1 #000000",
                      }));
    EXPECT_EQ(log[12], "pic Circle 10.5,10.5 r1 #00C000");
    for (const std::string& entry : log) {
        EXPECT_EQ(entry.find("#FF0000"), std::string::npos) << entry; // nothing in blue
    }
}

// A design whose calls fill more than one of the batches the links go to the surface in: they
// still come link by link, each selected link's green band under its grey line, then the
// muscles in blue, none lost or doubled where a batch ends.
TEST(DrawOrder, ALargeDesignsLinksComeInOrderAcrossBatches) {
    Scene scene = SmallScene();
    // Two lines for each link make 400,000, and every fifth link is a muscle, which adds 40,000
    // blue ones.
    constexpr int kLinks = 200000; // 440,000 calls
    scene.design.Links.rebuild(kLinks - 1);
    // Builds the text the recording surface would log for this link, so its format has to stay the
    // same as in Line, Num and Hex above.
    const auto line = [&](const SceneLink& link, Color color) {
        const ScenePoint& a = scene.design.Points[link.P1];
        const ScenePoint& b = scene.design.Points[link.P2];
        char text[96];
        std::snprintf(text, sizeof text, "pic Line %g,%g-%g,%g #%06X", a.X, a.Y, b.X, b.Y, color);
        return std::string(text);
    };
    // Muscles are gathered apart because their blue lines come after the grey lines of the whole
    // design, not beside their own link.
    std::vector<std::string> expected, muscles;
    for (int k = 0; k < kLinks; ++k) {
        SceneLink& link = scene.design.Links[k];
        // The ends cycle through 0-1, 1-2 and 2-0, so neighbouring links differ and a lost,
        // doubled or swapped call shows up in the comparison.
        link.P1 = static_cast<std::int16_t>(k % 3);
        link.P2 = static_cast<std::int16_t>((k + 1) % 3);
        link.IsMuscle = k % 5 == 0 ? kTrue : kFalse;
        link.Selected = kTrue;
        link.Alive = kTrue;
        expected.push_back(line(link, kGreen));
        expected.push_back(line(link, kLinkGrey));
        if (link.IsMuscle == kTrue) {
            muscles.push_back(line(link, kBlue));
        }
    }
    expected.insert(expected.end(), muscles.begin(), muscles.end());
    Recorded recorded;
    recorded.Draw(scene);
    std::vector<std::string> lines;
    for (const std::string& entry : recorded.log) {
        if (entry.rfind("pic Line ", 0) == 0) {
            lines.push_back(entry);
        }
    }
    // Has to stop the test on failure: the comparison below walks expected for as many entries as
    // lines has, and would run past its end if it were shorter.
    ASSERT_EQ(lines.size(), expected.size());
    // Compares the position of the first difference with the length, so a failure prints one index
    // instead of hundreds of thousands of strings.
    EXPECT_EQ(std::mismatch(lines.begin(), lines.end(), expected.begin()).first - lines.begin(),
              static_cast<std::ptrdiff_t>(lines.size()));
}

// Pixel tests on the real raster surfaces.
class DrawPixels : public ::testing::Test {
  protected:
    void SetUp() override { RunStartup(scene, StartupParameters{}); }

    void Render() { Draw(scene, pic, grafik, polygonScreen); }

    // Goes through the surface's own scale, so tests can name user positions. It reads the screen
    // image, which shows a picture only once it has been refreshed.
    Color PicAt(float x, float y) const {
        const PixelPoint p = pic.ToPixelPoint(x, y);
        return ToColor(pic.ScreenPixel(p.x, p.y));
    }
    // True when a pixel of `colour` lies within `reach` pixels of the user position.
    static bool Near(const RasterSurface& surface, float x, float y, Color colour, int reach = 1) {
        const PixelPoint p = surface.ToPixelPoint(x, y);
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                if (ToColor(surface.ScreenPixel(p.x + dx, p.y + dy)) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    // A pixel on the ring of a circle drawn at (x, y) with radius r (r along x).
    Color PicRingRight(float x, float y, float r) const { return PicAt(x + r, y); }

    Scene scene;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
};

int RoundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

TEST_F(DrawPixels, EmptySceneShowsExactlyTheGridDots) {
    scene.design.Points.rebuild(-1);
    scene.design.Links.rebuild(-1);
    Render();
    // Marks the expected dots row by row, so the second pass can show that nothing else was drawn.
    // The first dot is at 0.5 x 6.87 = 3.435 and 0.5 x 6.49 = 3.245, pixel (3, 3).
    std::vector<bool> dot(std::size_t(kSceneViewPixelWidth) * kSceneViewPixelHeight);
    for (int i = 0; i <= 130; ++i) {
        for (int j = 0; j <= 99; ++j) {
            const int x = RoundHalfEven((i + 0.5) * 6.87);
            const int y = RoundHalfEven((j + 0.5) * 6.49);
            ASSERT_EQ(ToColor(pic.ScreenPixel(x, y)), kBlack) << i << "," << j;
            dot[std::size_t(y) * kSceneViewPixelWidth + std::size_t(x)] = true;
        }
    }
    // Counted and checked once, so a wrong background gives one failure instead of one for each
    // pixel.
    int others = 0;
    for (int y = 0; y < kSceneViewPixelHeight; ++y) {
        for (int x = 0; x < kSceneViewPixelWidth; ++x) {
            if (!dot[std::size_t(y) * kSceneViewPixelWidth + std::size_t(x)] &&
                ToColor(pic.ScreenPixel(x, y)) != kSceneViewBackground) {
                ++others;
            }
        }
    }
    EXPECT_EQ(others, 0);
}

TEST_F(DrawPixels, DefaultBlockShowsBlackPointsOverGreyLinks) {
    Render();
    for (int k = 0; k <= scene.design.LastPoint(); ++k) {
        const ScenePoint& p = scene.design.Points[k];
        // Links meet at the points, so black on both sides of the ring shows that points are drawn
        // over the links.
        EXPECT_EQ(PicRingRight(p.X, p.Y, 1), kBlack) << "point " << k;
        EXPECT_EQ(PicRingRight(p.X, p.Y, -1), kBlack) << "point " << k;
    }
    EXPECT_EQ(PicAt(5.5f, 8), kLinkGrey); // between points 0 and 1
    EXPECT_EQ(PicAt(8, 8), kLinkGrey);    // diagonal crossing of the first cell
    EXPECT_EQ(PicAt(3, 8), kSceneViewBackground);
}

TEST_F(DrawPixels, SelectionAndHoverColours) {
    scene.design.Points[7].Selected = kTrue; // (10.5, 10.5)
    scene.design.Points[8].Selected = kTrue; // (10.5, 15.5)
    scene.design.Links[35].Selected = kTrue; // (8, 7)
    // The positions below hold only if link 35 joins these two points. If the default block
    // changes, the test stops here rather than failing on unrelated pixels.
    ASSERT_EQ(scene.design.Links[35].P1, 8);
    ASSERT_EQ(scene.design.Links[35].P2, 7);
    scene.editor.HotPoint = 0;
    Render();
    EXPECT_EQ(PicRingRight(10.5f, 10.5f, 1), kGreen);
    EXPECT_EQ(PicRingRight(10.5f, 15.5f, 1), kGreen);
    EXPECT_EQ(PicRingRight(15.5f, 15.5f, 1), kBlack);
    // The band beside the grey centre line, away from the crossing diagonals.
    EXPECT_TRUE(Near(pic, 10.5f, 12.5f, kGreen));
    EXPECT_EQ(PicAt(10.5f, 12.5f), kLinkGrey);
    // The hot point's links turn red and the point gets a dark-red ring.
    EXPECT_TRUE(Near(pic, 8, 5.5f, kRed, 0));
    // x = 12 lies past the second column at 10.5, so the red here belongs to a link that runs on
    // from point 0 to the third column.
    EXPECT_TRUE(Near(pic, 12, 5.5f, kRed, 0));
    EXPECT_EQ(PicRingRight(5.5f, 5.5f, 0.6f), kDarkRed);
    EXPECT_EQ(PicRingRight(15.5f, 20.5f, 1), kBlack); // point 15 is neither
}

TEST_F(DrawPixels, SelectionToolRingsTheHoveredPointOnly) {
    scene.editor.EditMode = kSelectMode;
    scene.editor.HotPoint = 0;
    Render();
    EXPECT_EQ(PicRingRight(5.5f, 5.5f, 0.6f), kDarkRed);
    // Unlike point mode, its links stay grey: the tool moves points, it does not link them.
    EXPECT_FALSE(Near(pic, 8, 5.5f, kRed, 0));
    // With the hover gone, the next picture must not keep the ring from the one before.
    scene.editor.HotPoint = -1;
    Render();
    EXPECT_NE(PicRingRight(5.5f, 5.5f, 0.6f), kDarkRed);
}

TEST_F(DrawPixels, MuscleShowsOnViewAndPanel) {
    SceneLink& muscle = scene.design.Links[0]; // (1, 0): from (5.5, 10.5) up to (5.5, 5.5)
    muscle.IsMuscle = kTrue;
    muscle.MuscleBias = 0.2f;
    muscle.MusclePhase = 1.2f;
    Render();
    EXPECT_EQ(PicAt(5.5f, 7), kBlue);               // the blue line over the grey one
    EXPECT_EQ(PicRingRight(5.5f, 8, 0.3f), kBlue);  // the ring at the midpoint
    // The bar starts at the bias, 0.2, and runs to the wave, which at 1.2 down is at 0.5 x
    // sin(1.2) + 0.5 = 0.97, so 0.7 lies on it. The dot has radius 0.05, so its edge is at 0.25.
    EXPECT_TRUE(Near(grafik, 0.7f, 1.2f, kBlue));   // the bar toward the wave
    EXPECT_TRUE(Near(grafik, 0.25f, 1.2f, kBlack)); // the dot
    EXPECT_FALSE(Near(grafik, 0.7f, 1.2f + 0.3f, kBlue));
}

TEST_F(DrawPixels, PanelShowsTheStandingWave) {
    // With no muscles, no bar or dot can cover the wave or the guide lines.
    scene.design.Points.rebuild(-1);
    scene.design.Links.rebuild(-1);
    Render();
    for (const double y : {0.5, 2.0, 3.5, 6.0, 9.0, 12.0}) {
        const float x = static_cast<float>(0.5 * std::sin(y) + 0.5);
        EXPECT_TRUE(Near(grafik, x, static_cast<float>(y), kBlack)) << y;
    }
    // At 0.3 down the wave is at about 0.65, clear of the middle, so the exact pixel can be
    // tested.
    EXPECT_TRUE(Near(grafik, 0.5f, 0.3f, kGuideGrey, 0)); // the mid line
    EXPECT_TRUE(Near(grafik, 0.1f, 0.785f, kGuideGrey));  // the first guide line
}

TEST_F(DrawPixels, LinkModeMarksHotAndSelectedLinks) {
    scene.editor.EditMode = kLinkMode;
    scene.editor.HotLink = 35;      // (8, 7), midpoint (10.5, 13)
    scene.editor.SelectedLink = 90; // (13, 12), midpoint (15.5, 8)
    for (const int k : {35, 90}) {
        scene.design.Links[k].IsMuscle = kTrue;
        scene.design.Links[k].MuscleBias = 0.3f;
        // Phases 4 and 10 keep the two muscles far apart on the panel, so a mark found near one
        // cannot belong to the other.
        scene.design.Links[k].MusclePhase = k == 35 ? 4 : 10;
    }
    Render();
    EXPECT_EQ(PicAt(10.5f, 11.5f), kRed);
    EXPECT_EQ(PicRingRight(10.5f, 13, 0.5f), kDarkRed);
    EXPECT_EQ(PicAt(15.5f, 9.5f), kRed);
    EXPECT_EQ(PicRingRight(15.5f, 8, 0.5f), kRed);
    EXPECT_TRUE(Near(grafik, 0.3f, 4, kBlue, 0)); // the hot muscle's wide dot
    // The selected ring has radius 0.1 around the dot at 0.3, which puts its right side at 0.4.
    EXPECT_TRUE(Near(grafik, 0.4f, 10, kRed));    // the ring around the selected one
    EXPECT_FALSE(Near(grafik, 0.4f, 4, kRed, 2));

    // Hovering the selected link: the selected marking is drawn last.
    scene.editor.HotLink = 90;
    Render();
    EXPECT_EQ(PicRingRight(15.5f, 8, 0.5f), kRed);
    // Both rings have the same centre and radius, so the red one must cover the dark red one; the
    // wider reach catches remains beside it.
    EXPECT_FALSE(Near(pic, 15.5f + 0.5f, 8, kDarkRed, 2));
}

TEST_F(DrawPixels, PolygonOnlyInPolygonMode) {
    scene.design.PolygonVertices = {0, 12, 17};
    scene.design.PolygonCount = 3;
    scene.design.PolygonShown = kTrue;
    // The mean of the three corners, about (12.17, 13.83), always lies inside the triangle.
    const float cx = (5.5f + 15.5f + 15.5f) / 3, cy = (5.5f + 5.5f + 30.5f) / 3;
    for (const std::uint8_t mode : {kPointMode, kLinkMode, kPolygonMode}) {
        scene.editor.EditMode = mode;
        Render();
        // Compares two truth values, so the fill must be there in polygon mode and absent in the
        // other two.
        EXPECT_EQ(PicAt(cx, cy) == kSceneViewFillColor, mode == kPolygonMode) << int(mode);
    }
}

TEST_F(DrawPixels, StaleIndicesInEveryMode) {
    scene.design.PolygonVertices = {0, 500, -3, 17};
    scene.design.PolygonCount = 40;
    scene.design.PolygonShown = kTrue;
    scene.design.Links[5].P1 = 20000;
    scene.design.Links[5].IsMuscle = kTrue;
    for (const std::uint8_t mode : {kPointMode, kLinkMode, kPolygonMode, std::uint8_t{7}}) {
        scene.editor.EditMode = mode;
        for (const int stale : {-7, 18, 153, 1 << 30}) {
            scene.editor.HotPoint = stale;
            scene.editor.HotLink = stale;
            scene.editor.SelectedLink = stale;
            Render();
        }
    }
    // The loop has no checks of its own: it passes by completing each picture. This then shows
    // that the last one still has its points.
    EXPECT_EQ(PicRingRight(5.5f, 5.5f, 1), kBlack);
}

// The view starts a picture from the grid and links it kept from the one before when they are
// the same: after each change, a second picture on the same surfaces shows what a picture drawn
// afresh shows, whether the change reached the links or not.
TEST_F(DrawPixels, RedrawFromTheKeptLinksMatchesAFreshPicture) {
    struct Case {
        const char* name;
        // Plain function pointers are enough because the lambdas capture nothing.
        void (*change)(Scene&);
    };
    const Case cases[] = {
        {"nothing", [](Scene&) {}},
        {"hover", [](Scene& s) { s.editor.HotPoint = 3; }},
        {"point selected", [](Scene& s) { s.design.Points[7].Selected = kTrue; }},
        {"link selected", [](Scene& s) { s.design.Links[35].Selected = kTrue; }},
        {"muscle", [](Scene& s) { s.design.Links[10].IsMuscle = kTrue; }},
        {"point moved", [](Scene& s) { s.design.Points[4].X += 0.25f; }},
        {"link removed", [](Scene& s) { s.design.Links.resizeKeep(s.design.LastLink() - 1); }},
        {"end missing", [](Scene& s) { s.design.Links[0].P2 = 999; }},
        {"not ready", [](Scene& s) { s.SceneReady = kFalse; }},
        {"link mode",
         [](Scene& s) {
             s.editor.EditMode = kLinkMode;
             s.editor.HotLink = 2;
         }},
    };
    for (const Case& c : cases) {
        Scene before;
        RunStartup(before, StartupParameters{});
        Scene after = before;
        c.change(after);
        // New surfaces for each case, so a layer kept in one case cannot serve the next.
        RasterSurface keptPic = MakeSceneViewSurface();
        RasterSurface keptPanel = MakeMusclePanelSurface();
        Draw(before, keptPic, keptPanel, polygonScreen);
        // Drawing between the pictures, as the animation does, goes under the next one too.
        keptPic.SetDrawMode(DrawMode::Invert);
        keptPic.Line(0, 0, 130, 100, kBlack);
        keptPic.SetDrawMode(DrawMode::CopyPen);
        Draw(after, keptPic, keptPanel, polygonScreen);
        RasterSurface freshPic = MakeSceneViewSurface();
        RasterSurface freshPanel = MakeMusclePanelSurface();
        Draw(after, freshPic, freshPanel, polygonScreen);
        const std::size_t size = std::size_t(kSceneViewPixelWidth) * kSceneViewPixelHeight;
        EXPECT_TRUE(std::equal(keptPic.ScreenPixels(), keptPic.ScreenPixels() + size,
                               freshPic.ScreenPixels()))
            << c.name;
    }
}

// A layer is kept only of drawing that went to the persistent image in copy mode from Clear on,
// and put back only at the scale it was drawn at.
TEST(RasterLayer, KeptOnlyOfCopyDrawingAndRestoredAtItsScale) {
    // Draws one run and pushes the key 7, ready for either KeepLayer or RestoreLayer. The optional
    // inverted line is the only difference between a run that may be kept and one that may not.
    const auto drawRun = [](RasterSurface& surface, bool invertBetween) {
        surface.Clear();
        if (invertBetween) {
            surface.SetDrawMode(DrawMode::Invert);
            surface.Line(0, 0, 50, 50, kBlack);
            surface.SetDrawMode(DrawMode::CopyPen);
        }
        surface.Line(0, 50, 50, 0, kRed);
        surface.LayerKey()->push_back(7);
    };
    RasterSurface surface = MakeSceneViewSurface();
    drawRun(surface, true);
    surface.KeepLayer();
    // The key is the one the run was given, so a refusal can only come from the inverted line.
    surface.LayerKey()->push_back(7);
    EXPECT_FALSE(surface.RestoreLayer()) << "inverted drawing in the run";

    drawRun(surface, false);
    surface.KeepLayer();
    surface.LayerKey()->push_back(8);
    EXPECT_FALSE(surface.RestoreLayer()) << "another key";
    // A key is pushed anew before each call. That 7 matches right after 8 was refused means the
    // refused key does not stay behind; otherwise the key would now be 8, 7.
    surface.LayerKey()->push_back(7);
    EXPECT_TRUE(surface.RestoreLayer());
    surface.SetPixelsPerUnit(3, 3);
    // The right key again, so only the changed scale is left as a reason to refuse.
    surface.LayerKey()->push_back(7);
    EXPECT_FALSE(surface.RestoreLayer()) << "another scale";
}

TEST_F(DrawPixels, PictureReachesTheScreenOnlyAtTheEnd) {
    // The pixel checks above rely on this: they read the screen image, so Draw has to end by
    // refreshing both surfaces.
    Render();
    EXPECT_FALSE(pic.HasUnshownDrawing());
    EXPECT_FALSE(grafik.HasUnshownDrawing());
}

} // namespace
