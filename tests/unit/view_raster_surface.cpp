#include "view/RasterShapes.h"
#include "view/RasterSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Pixels are compared as whole 32-bit words, so the expected values need the full top byte as well
// as the colour.
constexpr Pixel kWhitePixel = 0xFFFFFFFF;
constexpr Pixel kBlackPixel = 0xFF000000;

// A surface with one user unit per pixel, white, so that tests name pixels directly.
RasterSurface PixelSurface(int width = 40, int height = 40) {
    return RasterSurface(width, height, static_cast<float>(width), static_cast<float>(height),
                         Rgb(255, 255, 255));
}

// A copy, so that a test can hold on to a picture and compare it after more drawing. No Refresh is
// needed first: what was drawn persistently shows here as soon as it is read.
std::vector<Pixel> Persistent(const RasterSurface& s) {
    return {s.PersistentPixels(), s.PersistentPixels() + s.PixelWidth() * s.PixelHeight()};
}

// A fixed sequence of numbers spread evenly over [lo, hi), for random pictures that are the
// same on every run.
struct Uniform {
    // The whole state of the sequence: setting it back to an earlier value replays the same
    // numbers.
    std::uint32_t seed;
    float operator()(double lo, double hi) {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The upper 24 bits
        // divided by 2^24 give a fraction from 0 to just under 1: a seed of 0x80000000 gives 0.5,
        // which over -20 to 150 is 65.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(lo + (hi - lo) * ((seed >> 8) / 16777216.0));
    }
};

int CountPixels(const RasterSurface& s, Pixel value) {
    int n = 0;
    for (const Pixel p : Persistent(s)) {
        n += p == value;
    }
    return n;
}

TEST(RasterSurface, ColoursAreStoredAsRgb32) {
    EXPECT_EQ(ToPixel(kRed), 0xFFFF0000u);
    EXPECT_EQ(ToPixel(kBlue), 0xFF0000FFu);
    EXPECT_EQ(ToPixel(Rgb(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(ToColor(ToPixel(Rgb(1, 2, 3))), Rgb(1, 2, 3));
}

// About 6.87 pixels make a unit across and 6.49 a unit down, rounded to the nearest pixel: (10,
// 10) gives 68.7 and 64.9, so pixel (69, 65). The loop then holds the surface to the same rounding
// as ScenePixel, which other tests use to find where a shape landed.
TEST(RasterSurface, SceneViewMapsUserUnitsLikeTheDevicePixelCalls) {
    RasterSurface scene = MakeSceneViewSurface();
    EXPECT_EQ(scene.PixelWidth(), 893);
    EXPECT_EQ(scene.PixelHeight(), 649);
    EXPECT_EQ(scene.ScaleWidth(), 130);
    EXPECT_EQ(scene.PersistentPixel(0, 0), ToPixel(Rgb(224, 224, 224)));
    scene.Point(10, 10);
    EXPECT_EQ(scene.PersistentPixel(69, 65), kBlackPixel);
    EXPECT_EQ(CountPixels(scene, kBlackPixel), 1);
    for (const float v : {0.5f, 10.5f, 50.f, 64.5f, 99.5f, 129.5f, 0.1f, 77.77f}) {
        const PixelPoint p = scene.ToPixelPoint(v, v);
        const PixelPoint q = ScenePixel(v, v);
        EXPECT_EQ(p.x, q.x) << v;
        EXPECT_EQ(p.y, q.y) << v;
    }
}

// The panel's 85 x 381 pixels stand for 1 x 15 units, so a unit is 85 pixels across and 381 / 15 =
// 25.4 down. Its background is a picture, so Clear has to bring back each pixel and not one flat
// colour.
TEST(RasterSurface, MusclePanelHasItsScaleAndRestoresItsPictureOnClear) {
    RasterSurface panel = MakeMusclePanelSurface();
    EXPECT_EQ(panel.ScaleWidth(), 1);
    EXPECT_EQ(panel.PixelsPerUnitX(), 85);
    EXPECT_DOUBLE_EQ(panel.PixelsPerUnitY(), 25.4);
    const std::vector<Pixel> picture = Persistent(panel);
    EXPECT_NE(picture.front(), picture.back()); // a gradient, not a flat colour
    EXPECT_EQ(picture, MusclePanelBackground(85, 381));
    panel.Line(0, 0, 1, 15, kBlack);
    EXPECT_NE(Persistent(panel), picture);
    panel.Clear();
    EXPECT_EQ(Persistent(panel), picture);
}

TEST(RasterSurface, ThinLinesIncludeBothEndsAndOnePixelPerMajorStep) {
    struct Case {
        int x1, y1, x2, y2;
    };
    for (const Case c : {Case{3, 4, 30, 11}, Case{30, 11, 3, 4}, Case{5, 2, 9, 35},
                         Case{1, 1, 20, 20}, Case{7, 7, 7, 7}, Case{39, 0, 0, 39}}) {
        RasterSurface s = PixelSurface();
        // The offsets show that ends are rounded to the nearest pixel and not cut off: 4 - 0.3 =
        // 3.7 still means row 4, and 0 - 0.3 still means row 0.
        s.Line(c.x1 + 0.2f, c.y1 - 0.3f, c.x2, c.y2);
        EXPECT_EQ(s.PersistentPixel(c.x1, c.y1), kBlackPixel);
        EXPECT_EQ(s.PersistentPixel(c.x2, c.y2), kBlackPixel);
        // A thin line has one pixel per step along its longer axis, plus the first: from (3, 4) to
        // (30, 11) that is 27 + 1 = 28. A line whose ends coincide has no step and one pixel.
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        EXPECT_EQ(CountPixels(s, kBlackPixel), steps + 1) << c.x1 << "," << c.y1;
    }
}

// A deterministic stream of numbers in [lo, hi).
class Numbers {
  public:
    double Next(double lo, double hi) {
        // The state wraps at 64 bits. Its upper 53 bits, as many as a double holds exactly, are
        // divided by 2^53 for a fraction below 1.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    // Both ends can come out, hence hi + 1. Rounding down, not towards zero, keeps negative
    // numbers as likely as the others: with truncation both -0.5 and 0.5 would give 0.
    int NextInt(int lo, int hi) { return static_cast<int>(std::floor(Next(lo, hi + 1))); }

  private:
    std::uint64_t state_ = 20261222;
};

// A line made ready once and started in a band finds the steps that starting it from its ends
// in that band finds: lines far off and near, steep and level, of one pixel, with or without
// their last pixel, in bands of one row to the whole height.
TEST(RasterShapes, APreparedLineStartsWhereItsEndsStartIt) {
    Uniform next{31u};
    constexpr int kWidth = 893, kHeight = 649;
    const double spans[] = {4, 60, 1200, 4e6};
    const int bands[][2] = {{0, 0},     {0, 648},   {3, 3},     {40, 82},
                            {300, 343}, {647, 648}, {600, 700}, {-5, 2}};
    int started = 0;
    // The cycles of 4, 3, 7 and 11 mix freely: a multiple of 7 makes an upright line, a multiple
    // of 11 a level one, and a multiple of 77 a single pixel. Coordinates spread around the middle
    // of the 893 x 649 area, so the smallest span stays inside and the largest runs millions of
    // pixels out.
    for (int n = 0; n < 40000; ++n) {
        const double span = spans[n % 4];
        const auto coordinate = [&](int size) {
            return static_cast<std::int64_t>(std::floor(size / 2.0 + next(-span, span)));
        };
        const std::int64_t x0 = coordinate(kWidth), y0 = coordinate(kHeight);
        const std::int64_t x1 = n % 7 == 0 ? x0 : coordinate(kWidth);
        const std::int64_t y1 = n % 11 == 0 ? y0 : coordinate(kHeight);
        const bool includeLast = n % 3 != 0;
        raster::ThinLineSetup setup;
        // Prepared once per line, then used for all the bands below, since the setup must not
        // depend on the rows asked for.
        raster::PrepareThinLine(x0, y0, x1, y1, includeLast, kWidth, setup);
        for (const auto& band : bands) {
            raster::ThinLineSteps a{}, b{};
            const bool fromEnds =
                raster::StartThinLine(x0, y0, x1, y1, includeLast, kWidth, band[0], band[1], a);
            const bool prepared = raster::StartPreparedThinLine(setup, kWidth, band[0], band[1], b);
            ASSERT_EQ(fromEnds, prepared) << x0 << "," << y0 << " - " << x1 << "," << y1 << " rows "
                                          << band[0] << " .. " << band[1];
            // When neither way finds a step in the band there is nothing to compare beyond that
            // shared answer.
            if (!fromEnds) {
                continue;
            }
            ++started;
            // Equal pixels are not enough here: position, remainder and increments must agree too,
            // because the rest of the line is stepped from them.
            const auto steps = [](const raster::ThinLineSteps& s) {
                return std::vector<std::int64_t>{s.iLo,       s.iHi,       s.index, s.rem,
                                                 s.stepMajor, s.stepMinor, s.twoNa, s.twoNb};
            };
            ASSERT_EQ(steps(a), steps(b)) << x0 << "," << y0 << " - " << x1 << "," << y1 << " rows "
                                          << band[0] << " .. " << band[1];
        }
    }
    EXPECT_GT(started, 40000); // the table is not mostly lines that miss every band
}

// On a small buffer most lines are clipped; on a larger one many are long and lie inside.
TEST(RasterSurface, ClippedThinLinesMatchStepsFromTheirFarEnd) {
    Numbers numbers;
    // Ends lie up to about 300 pixels outside, so the surface has to enter a line part of the way
    // along and still hold the rounding it would have had by stepping from the far end.
    for (int n = 0; n < 1000; ++n) {
        const int width = n < 500 ? 40 : 300, height = n < 500 ? 30 : 220;
        int x1 = numbers.NextInt(-300, 340), y1 = numbers.NextInt(-300, 330);
        int x2 = numbers.NextInt(-300, 340), y2 = numbers.NextInt(-300, 330);
        RasterSurface s = PixelSurface(width, height);
        s.Line(x1, y1, x2, y2);
        // Every step from the end with the lower major coordinate, then only the ones inside
        // the buffer.
        RasterSurface expected = PixelSurface(width, height);
        // At exactly 45 degrees the line counts as level and x is the major axis.
        const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
        // After the swap the major coordinate never falls. The starting end matters because half
        // steps are rounded away from it, so stepping from the other end could choose different
        // pixels.
        if ((steep ? y2 - y1 : x2 - x1) < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int na = steep ? std::abs(y2 - y1) : std::abs(x2 - x1);
        const int nb = steep ? std::abs(x2 - x1) : std::abs(y2 - y1);
        for (int i = 0; i <= na; ++i) {
            // The minor offset i * nb / na rounded to nearest, halves up, in whole numbers. With
            // na = 4 and nb = 2, steps 0 to 4 give 0, 1, 1, 2, 2. The test for zero avoids a
            // division by zero when both ends are the same pixel.
            const int minor = na == 0 ? 0 : (2 * i * nb + na) / (2 * na);
            const int major = i;
            const int dx = steep ? minor : major, dy = steep ? major : minor;
            const int x = x1 + (x2 >= x1 ? dx : -dx), y = y1 + (y2 >= y1 ? dy : -dy);
            // Points are dropped here, before they reach the reference surface, so its picture
            // does not depend on that surface's own clipping.
            if (x >= 0 && x < width && y >= 0 && y < height) {
                expected.Point(x, y);
            }
        }
        ASSERT_EQ(Persistent(s), Persistent(expected))
            << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

// Distance from (px, py) to the segment A–B.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    // The point is projected onto the line through A and B, and t is held between 0 and 1, so
    // beyond an end the distance is measured to that end; this is what makes the expected caps
    // round. With A equal to B, t is 0 and the distance is the one to A.
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(RasterSurface, WideStrokesCoverThePixelsWithinHalfTheWidthOfTheSegment) {
    Numbers numbers;
    for (int n = 0; n < 400; ++n) {
        const int width = numbers.NextInt(2, 9);
        const int x1 = numbers.NextInt(-15, 55), y1 = numbers.NextInt(-15, 45);
        const int x2 = n % 7 == 0 ? x1 : numbers.NextInt(-15, 55);
        const int y2 = n % 5 == 0 ? y1 : numbers.NextInt(-15, 45);
        RasterSurface s = PixelSurface(40, 30);
        s.SetDrawWidth(width);
        s.Line(x1, y1, x2, y2);
        // Odd widths centre the stroke on pixel centres, even ones on pixel corners.
        const double c = width % 2 != 0 ? 0.5 : 0.0, r = width / 2.0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const double d = SegmentDistance(x + 0.5, y + 0.5, x1 + c, y1 + c, x2 + c, y2 + c);
                if (std::abs(d - r) < 1e-9) {
                    continue; // exactly on the rim: either way
                }
                ASSERT_EQ(s.PersistentPixel(x, y) == kBlackPixel, d < r)
                    << "width " << width << " " << x1 << "," << y1 << " - " << x2 << "," << y2
                    << " at " << x << "," << y;
            }
        }
    }
}

TEST(RasterSurface, RingsAndDiscsFollowTheirRadius) {
    Numbers numbers;
    for (int n = 0; n < 300; ++n) {
        const int width = numbers.NextInt(1, 6);
        const int cx = numbers.NextInt(-10, 50), cy = numbers.NextInt(-10, 40);
        const double radius = numbers.Next(0, 18);
        const bool filled = n % 3 == 0;
        RasterSurface s = PixelSurface(40, 30);
        s.SetFillColor(kRed);
        s.SetFillStyle(filled ? FillStyle::Solid : FillStyle::Transparent);
        s.SetDrawWidth(width);
        s.Circle(cx, cy, static_cast<float>(radius));
        // The surface receives the radius as a float, so the expected picture has to start from
        // the same rounded value; the original double could put a pixel near the rim on the other
        // side.
        const double r = static_cast<float>(radius);
        // For a radius of 3 the disc reaches 3.5, so squared distances up to 12.25 are inside.
        // Pixel (2, 2) with 8 is inside but its neighbour (3, 2) with 13 is not, so it belongs to
        // the ring; (2, 1) has all four neighbours inside and belongs to the fill.
        const double rim = r + 0.5; // a thin ring is the border of this disc
        const auto inDisc = [&](int dx, int dy) { return dx * dx + dy * dy <= rim * rim; };
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int dx = x - cx, dy = y - cy;
                const double d = std::hypot(dx, dy);
                bool ring = false, fill = false;
                if (width == 1) {
                    ring = inDisc(dx, dy) && !(inDisc(dx - 1, dy) && inDisc(dx + 1, dy) &&
                                               inDisc(dx, dy - 1) && inDisc(dx, dy + 1));
                    fill = inDisc(dx, dy);
                } else {
                    // Pixels exactly on an edge of the wide ring, or on the circle where the fill
                    // ends, may fall either way through rounding.
                    if (std::abs(std::abs(d - r) - width / 2.0) < 1e-9 || std::abs(d - r) < 1e-9) {
                        continue;
                    }
                    // Distances run from the centre pixel for even pens too, unlike wide lines,
                    // whose axis moves to a pixel corner. A radius below half the pen leaves no
                    // hole.
                    ring = std::abs(d - r) <= width / 2.0;
                    fill = d <= r;
                }
                // The pen lies over the fill, so a pixel that belongs to both is expected in the
                // pen's colour.
                const Pixel want = ring             ? kBlackPixel
                                   : filled && fill ? ToPixel(kRed)
                                                    : kWhitePixel;
                ASSERT_EQ(s.PersistentPixel(x, y), want)
                    << "width " << width << " r " << r << " centre " << cx << "," << cy << " at "
                    << x << "," << y;
            }
        }
    }
}

// Direction must not matter, although half steps are rounded from one end: the surface has to pick
// that end by position, not by the order of the arguments.
TEST(RasterSurface, LinesCoverTheSamePixelsInEitherDirection) {
    Numbers numbers;
    for (int n = 0; n < 300; ++n) {
        const int x1 = numbers.NextInt(-10, 50), y1 = numbers.NextInt(-10, 40);
        const int x2 = numbers.NextInt(-10, 50), y2 = numbers.NextInt(-10, 40);
        RasterSurface forward = PixelSurface(40, 30), backward = PixelSurface(40, 30);
        forward.Line(x1, y1, x2, y2);
        backward.Line(x2, y2, x1, y1);
        ASSERT_EQ(Persistent(forward), Persistent(backward));
        // Joined device-pixel lines leave out the pixel where the next one starts.
        RasterSurface there = PixelSurface(40, 30), back = PixelSurface(40, 30);
        there.MoveToEx(x1, y1);
        there.LineTo(x2, y2);
        back.MoveToEx(x2, y2);
        back.LineTo(x1, y1);
        // LineTo stops one pixel short, so the point adds the missing end before the comparison
        // with a whole Line.
        there.Point(x2, y2);
        back.Point(x1, y1);
        ASSERT_EQ(Persistent(there), Persistent(forward));
        ASSERT_EQ(Persistent(back), Persistent(forward));
    }
}

TEST(RasterSurface, LineToLeavesOutItsLastPixelAtWidthOne) {
    RasterSurface s = PixelSurface();
    s.MoveToEx(2, 3);
    s.LineTo(12, 3);
    EXPECT_EQ(s.PersistentPixel(2, 3), kBlackPixel);
    EXPECT_EQ(s.PersistentPixel(11, 3), kBlackPixel);
    EXPECT_EQ(s.PersistentPixel(12, 3), kWhitePixel);
    s.LineTo(12, 13); // continues from the last position
    EXPECT_EQ(s.PersistentPixel(12, 3), kBlackPixel);
    EXPECT_EQ(s.PersistentPixel(12, 12), kBlackPixel);
    // Columns 2 to 11 of row 3 make ten pixels, and rows 3 to 12 of column 12 ten more. The corner
    // (12, 3) belongs to the second line alone, so joined lines touch no pixel twice.
    EXPECT_EQ(CountPixels(s, kBlackPixel), 20);
}

TEST(RasterSurface, ThickLinesHaveRoundEndsAndTheirWidthInRows) {
    RasterSurface s = PixelSurface();
    s.SetDrawWidth(5);
    s.Line(10, 20, 25, 20, kRed);
    const Pixel red = ToPixel(kRed);
    for (int y = 18; y <= 22; ++y) {
        EXPECT_EQ(s.PersistentPixel(17, y), red) << y;
    }
    EXPECT_EQ(s.PersistentPixel(17, 17), kWhitePixel);
    EXPECT_EQ(s.PersistentPixel(17, 23), kWhitePixel);
    EXPECT_EQ(s.PersistentPixel(8, 20), red); // the cap reaches 2 pixels beyond the end
    EXPECT_EQ(s.PersistentPixel(7, 20), kWhitePixel);
    // The pen's radius is 2.5, and (8, 18) lies 2 across and 2 down from the end, about 2.83 away;
    // (8, 20) lies only 2 away.
    EXPECT_EQ(s.PersistentPixel(8, 18), kWhitePixel); // and is round, not square
    EXPECT_EQ(s.PersistentPixel(27, 22), kWhitePixel);

    // Only the number of rows is checked, since an even width cannot lie evenly about a row of
    // pixels.
    for (const int width : {2, 3, 4}) {
        RasterSurface band = PixelSurface();
        band.SetDrawWidth(width);
        band.Line(5, 10, 30, 10);
        int rows = 0;
        for (int y = 0; y < 40; ++y) {
            rows += band.PersistentPixel(15, y) == kBlackPixel;
        }
        EXPECT_EQ(rows, width);
    }
}

// A dot holds the pixels whose centres are within half the pen width. Width 4 is centred on a
// pixel corner and loses the four corners of its 4 x 4 square, at 2.12 against 2, leaving 12;
// width 5 loses the corners of 5 x 5, at 2.83 against 2.5, leaving 21. Width 0 draws like width 1.
TEST(RasterSurface, PointIsADotOfThePenWidth) {
    for (const auto& [width, pixels] :
         {std::pair{0, 1}, {1, 1}, {2, 4}, {3, 9}, {4, 12}, {5, 21}}) {
        RasterSurface s = PixelSurface();
        s.SetDrawWidth(width);
        s.Point(20, 20);
        EXPECT_EQ(CountPixels(s, kBlackPixel), pixels) << width;
        EXPECT_EQ(s.PersistentPixel(20, 20), kBlackPixel);
    }
}

TEST(RasterSurface, CircleRadiusIsMeasuredAlongXInPixels) {
    RasterSurface scene = MakeSceneViewSurface();
    scene.Circle(50, 50, 2); // 13.74 pixels, also vertically although a unit there is 6.49
    const PixelPoint c = ScenePixel(50, 50);
    const Pixel bg = ToPixel(kSceneViewBackground);
    EXPECT_EQ(scene.PersistentPixel(c.x, c.y), bg);
    // A thin ring is the border of a disc of 13.74 + 0.5 = 14.24 pixels: 14 is inside it and 15
    // outside, and (10, 10), at 14.14, is still on the ring.
    for (const auto& [dx, dy] : {std::pair{14, 0}, {-14, 0}, {0, 14}, {0, -14}, {10, 10}}) {
        EXPECT_EQ(scene.PersistentPixel(c.x + dx, c.y + dy), kBlackPixel) << dx << "," << dy;
    }
    EXPECT_EQ(scene.PersistentPixel(c.x + 15, c.y), bg);
    EXPECT_EQ(scene.PersistentPixel(c.x, c.y + 15), bg);
    EXPECT_EQ(scene.PersistentPixel(c.x + 13, c.y), bg);

    scene.SetDrawWidth(4);
    scene.SetFillStyle(FillStyle::Solid);
    scene.Circle(20, 20, 2, kBlue);
    const PixelPoint d = ScenePixel(20, 20);
    EXPECT_EQ(scene.PersistentPixel(d.x, d.y), ToPixel(kSceneViewFillColor));
    // Half the pen on each side of 13.74 gives 11.74 to 15.74, so offsets 12 to 15 are rim, 11 is
    // fill and 16 is background.
    for (const int dx : {12, 13, 14, 15}) {
        EXPECT_EQ(scene.PersistentPixel(d.x + dx, d.y), ToPixel(kBlue)) << dx;
        EXPECT_EQ(scene.PersistentPixel(d.x, d.y - dx), ToPixel(kBlue)) << dx;
    }
    EXPECT_EQ(scene.PersistentPixel(d.x + 11, d.y), ToPixel(kSceneViewFillColor));
    EXPECT_EQ(scene.PersistentPixel(d.x + 16, d.y), bg);
}

TEST(RasterSurface, InvertingTwiceRestores) {
    RasterSurface panel = MakeMusclePanelSurface();
    panel.Line(0, 1, 1, 2, kRed);
    const std::vector<Pixel> before = Persistent(panel);
    // Both runs must make identical calls, so the lambda sets the pen width and fill style itself.
    // Neighbouring shapes may overlap, because inverting is its own undo: two runs flip each pixel
    // an even number of times.
    const auto drawAll = [&] {
        panel.SetDrawWidth(2);
        for (int i = 0; i <= 30; ++i) {
            panel.Line(0.5f * std::sin(i / 2.0f) + 0.5f, i / 2.0f,
                       0.5f * std::sin(i / 2.0f + 0.5f) + 0.5f, i / 2.0f + 0.5f);
        }
        panel.SetDrawWidth(1);
        panel.Line(0.5f, 0, 0.5f, 80);
        panel.SetDrawWidth(7);
        panel.SetFillStyle(FillStyle::Solid);
        panel.Circle(0.5f, 5, 0.2f);
        panel.SetFillStyle(FillStyle::Transparent);
        panel.Point(0.3f, 9);
        const PixelPoint corners[] = {{10, 300}, {80, 320}, {20, 370}};
        panel.Polygon(corners, 3);
    };
    panel.SetDrawMode(DrawMode::Invert);
    drawAll();
    EXPECT_NE(Persistent(panel), before);
    drawAll();
    EXPECT_EQ(Persistent(panel), before);
}

// Fill and rim have to be joined into one set of pixels before inverting. If each were inverted in
// turn, the pixels they share would flip back and leave a gap in the shape.
TEST(RasterSurface, InvertingCoversEachPixelOncePerCallWhateverTheColour) {
    RasterSurface s = MakeSceneViewSurface();
    s.Line(0, 0, 130, 100, kBlue);
    const std::vector<Pixel> before = Persistent(s);
    s.SetDrawMode(DrawMode::Invert);
    s.SetForeColor(kRed);
    s.SetFillStyle(FillStyle::Solid);
    s.SetDrawWidth(9);
    s.Circle(30, 30, 1); // the fill and the wide rim overlap
    const PixelPoint corners[] = {{400, 300}, {700, 320}, {420, 600}, {400, 300}};
    s.Polygon(corners, 4); // so do the fill, the outline and a repeated corner
    const std::vector<Pixel> once = Persistent(s);
    int inverted = 0;
    for (std::size_t i = 0; i < once.size(); ++i) {
        // Only the three colour bytes flip, and the red pen and the fill colour leave no trace.
        ASSERT_TRUE(once[i] == before[i] || once[i] == (before[i] ^ 0x00FFFFFFu)) << i;
        inverted += once[i] != before[i];
    }
    const PixelPoint c = ScenePixel(30, 30);
    EXPECT_EQ(s.PersistentPixel(c.x, c.y), before[c.y * 893 + c.x] ^ 0x00FFFFFFu);
    EXPECT_EQ(s.PersistentPixel(500, 400), before[400 * 893 + 500] ^ 0x00FFFFFFu);
    // The triangle alone covers about 44,800 pixels, so the count shows that its inside was
    // inverted and not just its outline.
    EXPECT_GT(inverted, 40000);
}

TEST(RasterSurface, DrawingWithPersistenceOffShowsUntilTheNextRefresh) {
    RasterSurface s = PixelSurface();
    int refreshes = 0;
    s.onRefresh = [&] { ++refreshes; };
    s.Line(0, 5, 39, 5);
    EXPECT_EQ(s.ScreenPixel(10, 5), kWhitePixel); // not shown before Refresh
    EXPECT_TRUE(s.HasUnshownDrawing());
    s.Refresh();
    EXPECT_FALSE(s.HasUnshownDrawing());
    EXPECT_EQ(s.ScreenPixel(10, 5), kBlackPixel);
    EXPECT_EQ(refreshes, 1);

    s.SetPersistentDrawing(false);
    s.Circle(20, 20, 4, kBlue);
    s.Line(0, 30, 39, 30, kBlue);
    s.SetPersistentDrawing(true);
    EXPECT_EQ(s.ScreenPixel(24, 20), ToPixel(kBlue));
    EXPECT_EQ(s.ScreenPixel(10, 30), ToPixel(kBlue));
    EXPECT_EQ(s.PersistentPixel(10, 30), kWhitePixel);
    EXPECT_FALSE(s.HasUnshownDrawing());
    // One call came from Refresh and one from each of the two shapes drawn with persistence off,
    // which reach the screen without a Refresh.
    EXPECT_EQ(refreshes, 3);
    const std::uint64_t version = s.ScreenVersion();

    // Refresh copies the persistent image over the screen, so the blue shapes go while the black
    // line, drawn persistently, stays. The version has to rise although nothing persistent was
    // drawn, since the screen's pixels changed.
    s.Refresh();
    EXPECT_EQ(s.ScreenPixel(10, 30), kWhitePixel);
    EXPECT_EQ(s.ScreenPixel(10, 5), kBlackPixel);
    EXPECT_GT(s.ScreenVersion(), version);
}

TEST(RasterSurface, PolygonFillsByTheEvenOddRuleAndOutlinesWithThePen) {
    RasterSurface s = MakeSceneViewSurface();
    const Pixel bg = ToPixel(kSceneViewBackground), red = ToPixel(kSceneViewFillColor);
    // The long side runs along x + y = 400, so (150, 150) lies inside, (200, 200) on the edge and
    // (220, 220) outside.
    const PixelPoint triangle[] = {{100, 100}, {300, 100}, {100, 300}};
    s.Polygon(triangle, 3); // transparent: outline only
    EXPECT_EQ(s.PersistentPixel(150, 150), bg);
    EXPECT_EQ(s.PersistentPixel(200, 100), kBlackPixel);
    EXPECT_EQ(s.PersistentPixel(200, 200), kBlackPixel); // on the hypotenuse
    EXPECT_EQ(s.PersistentPixel(100, 300), kBlackPixel);

    s.SetFillStyle(FillStyle::Solid);
    s.SetDrawWidth(2);
    s.Polygon(triangle, 3);
    EXPECT_EQ(s.PersistentPixel(150, 150), red);
    EXPECT_EQ(s.PersistentPixel(220, 220), bg);
    // A pen of 2 on column 100 covers columns 99 and 100.
    EXPECT_EQ(s.PersistentPixel(99, 200), kBlackPixel);

    // A self-crossing star leaves its centre unfilled.
    const PixelPoint star[] = {{500, 100}, {560, 280}, {410, 170}, {590, 170}, {440, 280}};
    // Going right from (500, 200) crosses two edges, at about x = 533 and 549, an even number, so
    // the point counts as outside. From (500, 130), in the upper tip, only one edge is crossed, at
    // x = 510.
    s.Polygon(star, 5);
    EXPECT_EQ(s.PersistentPixel(500, 200), bg);
    EXPECT_EQ(s.PersistentPixel(500, 130), red);
}

TEST(RasterSurface, PolygonOfTwoCornersDrawsItsOutline) {
    for (const int width : {1, 3}) {
        RasterSurface polygon = PixelSurface(), line = PixelSurface();
        polygon.SetFillStyle(FillStyle::Solid);
        polygon.SetFillColor(kRed);
        polygon.SetDrawWidth(width);
        line.SetDrawWidth(width);
        // The closing edge runs back over the first, so this equals a single line only because
        // both directions cover the same pixels. The shape has no area, and no red may show.
        const PixelPoint ends[] = {{4, 6}, {33, 21}};
        polygon.Polygon(ends, 2);
        line.Line(4, 6, 33, 21);
        EXPECT_EQ(Persistent(polygon), Persistent(line)) << width;
        polygon.Polygon(ends, 1); // too few corners: nothing
        polygon.Polygon(nullptr, 5);
        EXPECT_EQ(Persistent(polygon), Persistent(line));
    }
}

TEST(RasterSurface, GridDotsDrawThePixelsOfOnePointPerCell) {
    for (const bool scene : {true, false}) {
        for (const int width : {1, 2, 3}) {
            for (const DrawMode mode : {DrawMode::CopyPen, DrawMode::Invert}) {
                RasterSurface fast = scene ? MakeSceneViewSurface() : MakeMusclePanelSurface();
                RasterSurface slow = scene ? MakeSceneViewSurface() : MakeMusclePanelSurface();
                // Both grids run over the edges: the last scene column, at 130.5 units, falls near
                // pixel 896 of 893, and the panel is 1 unit wide but gets 3 columns. Dots outside
                // must be dropped as Point drops them.
                const int columns = scene ? 131 : 3, rows = scene ? 100 : 16;
                for (RasterSurface* s : {&fast, &slow}) {
                    s->SetDrawWidth(width);
                    s->SetDrawMode(mode);
                    s->SetForeColor(kBlue);
                }
                const auto dotByDot = [&] {
                    for (int i = 0; i < columns; ++i) {
                        for (int j = 0; j < rows; ++j) {
                            slow.Point(i + 0.5f, j + 0.5f);
                        }
                    }
                };
                fast.GridDots(columns, rows);
                dotByDot();
                EXPECT_EQ(Persistent(fast), Persistent(slow)) << scene << width;
                // In Invert mode this second pass flips the dots back, so a cached grid has to be
                // applied through the draw mode and not copied over the image.
                fast.GridDots(columns, rows); // from the cache
                dotByDot();
                EXPECT_EQ(Persistent(fast), Persistent(slow)) << scene << width;
                fast.SetDrawWidth(1); // a new width must not reuse the old dots
                slow.SetDrawWidth(1);
                fast.GridDots(columns, rows);
                dotByDot();
                EXPECT_EQ(Persistent(fast), Persistent(slow)) << scene << width;
            }
        }
    }
}

TEST(RasterSurface, FarAndInvalidCoordinatesAreClippedOrIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = 3e38f;
    RasterSurface s = MakeSceneViewSurface();
    // Nothing is compared in this loop; it passes when each call returns. NaN and infinity have no
    // integer value and 3e38 overflows once scaled, so coordinates need a check before they become
    // pixel numbers.
    for (const int width : {1, 2, 9}) {
        s.SetDrawWidth(width);
        for (const float v : {nan, inf, -inf, huge, -huge, 1e7f, -1e7f}) {
            s.Point(v, 10);
            s.Line(v, 10, 50, 50);
            s.Line(10, v, v, 10);
            s.Circle(v, 10, 1);
            s.Circle(10, 10, v);
            s.SetFillStyle(FillStyle::Solid);
            s.Circle(10, 10, std::abs(v));
            s.SetFillStyle(FillStyle::Transparent);
        }
        // The distance between INT32_MIN and INT32_MAX does not fit in 32 bits, so lengths and
        // edge steps need a wider type.
        const PixelPoint far[] = {{INT32_MIN, 10},    {INT32_MAX, INT32_MIN}, {-1000000, 300},
                                  {1000000, 1000000}, {INT32_MAX, INT32_MAX}, {10, 10}};
        for (const PixelPoint p : far) {
            s.LineTo(p.x, p.y);
        }
        s.SetFillStyle(FillStyle::Solid);
        s.Polygon(far, 6);
        s.SetFillStyle(FillStyle::Transparent);
        // The number of dots has to be limited to the picture before looping: four quintillion
        // dots would never finish.
        s.GridDots(2000000000, 2000000000);
    }
    // A line through the whole row from far beyond both edges is clipped, not lost.
    RasterSurface row = MakeSceneViewSurface();
    row.Line(-1e30f, 50, 1e30f, 50);
    const int y = ScenePixel(0, 50).y;
    for (int x = 0; x < row.PixelWidth(); ++x) {
        ASSERT_EQ(row.PersistentPixel(x, y), kBlackPixel) << x;
    }
    // The count shows that the line kept to its one row after clipping.
    EXPECT_EQ(CountPixels(row, kBlackPixel), row.PixelWidth());
}

} // namespace

// Every path paints exactly what drawing each call at once paints. A surface keeps the lines
// and circles drawn into its persistent image and paints them when the image is needed: on the
// calling thread or in bands of rows on threads, from records made ready for the bands or, for
// more than a million, as they are; a long batch of lines becomes records on the threads; a kept
// layer is put back, or painted again only in the tiles its change reaches. Whichever path a
// picture takes, its pixels are those of the same calls drawn at once, with persistent drawing
// off, and the tests from here on compare the paths with that.

namespace {

// A picture as the editor draws one: the grid, the links as a batch of lines, the points'
// rings, some of them filled, and over the kept layer a selection's ring.
struct LayerPicture {
    std::vector<LineCall> links;
    std::vector<LineCall> rings; // centre (x1, y1), colour, and filled when width is 2
};

LayerPicture RandomLayerPicture(std::uint32_t seed, int links, float longest) {
    Uniform next{seed};
    LayerPicture picture;
    for (int k = 0; k < links; ++k) {
        const float x = next(-5, 135), y = next(-5, 105);
        const int width = next(0, 10) < 1 ? 3 : 1;
        picture.links.push_back({x, y, x + next(-longest, longest), y + next(-longest, longest),
                                 Rgb(static_cast<int>(next(0, 255)), 90, 20), width});
    }
    for (int k = 0; k < links / 20; ++k) {
        picture.rings.push_back({next(0, 130), next(0, 100), 0, 0,
                                 Rgb(0, 0, static_cast<int>(next(0, 255))),
                                 next(0, 4) < 1 ? 2 : 1});
    }
    return picture;
}

// Draws a picture under `key` and returns the screen: the layer is put back when the surface
// holds it under that key, and the links go one by one or as a batch.
std::vector<Pixel> DrawLayerPicture(RasterSurface& s, const LayerPicture& picture,
                                    std::uint32_t key, bool batch) {
    *s.LayerKey() = {key};
    if (!s.RestoreLayer()) {
        s.Clear();
        s.SetDrawWidth(1);
        s.SetForeColor(kBlack);
        s.GridDots(131, 100);
        if (batch) {
            s.Lines(picture.links.data(), picture.links.size());
        } else {
            s.Surface::Lines(picture.links.data(), picture.links.size());
        }
        s.SetDrawWidth(1);
        for (const LineCall& ring : picture.rings) {
            s.SetFillStyle(ring.width == 2 ? FillStyle::Solid : FillStyle::Transparent);
            s.Circle(ring.x1, ring.y1, 0.6f, ring.color);
        }
        s.SetFillStyle(FillStyle::Transparent);
        s.KeepLayer();
    }
    s.SetDrawWidth(2);
    s.Circle(60, 50, 1, Rgb(0, 160, 0));
    if (s.PersistentDrawing()) {
        s.Refresh();
    }
    return {s.ScreenPixels(), s.ScreenPixels() + s.PixelWidth() * s.PixelHeight()};
}

} // namespace

TEST(RasterSurface, EveryPathPaintsExactlyWhatDrawingEachCallAtOncePaints) {
    // Enough long links that a fresh picture is painted on threads; a change of a few short
    // links and a ring, which is painted in its tiles only; and more records than are made
    // ready for the bands.
    const LayerPicture base = RandomLayerPicture(31u, 24000, 25);
    LayerPicture changed = base;
    for (const std::size_t k : {100u, 7000u, 15000u}) {
        LineCall& link = changed.links[k];
        link.x2 = link.x1 + 1.5f;
        link.y2 = link.y1 - 1;
    }
    changed.rings[50].x1 += 2;
    const LayerPicture many = RandomLayerPicture(32u, (1 << 20) + 5000, 1);
    struct Path {
        const char* name;
        const LayerPicture* picture;
        int threads;
        // Draws the picture on a fresh surface as the path takes it.
        std::function<std::vector<Pixel>(RasterSurface&, const LayerPicture&)> draw;
    };
    const auto fresh = [](bool batch) {
        return [batch](RasterSurface& s, const LayerPicture& p) {
            return DrawLayerPicture(s, p, 1, batch);
        };
    };
    const auto putBack = [](RasterSurface& s, const LayerPicture& p) {
        DrawLayerPicture(s, p, 1, true);
        return DrawLayerPicture(s, p, 1, true);
    };
    const auto change = [&](RasterSurface& s, const LayerPicture& p) {
        DrawLayerPicture(s, base, 1, true);
        return DrawLayerPicture(s, p, 2, true);
    };
    const Path paths[] = {
        {"kept, on the calling thread", &changed, 1, fresh(false)},
        {"kept, in bands on threads", &changed, 4, fresh(false)},
        {"a batch of lines made records on threads", &changed, 4, fresh(true)},
        {"a layer put back", &changed, 4, putBack},
        {"a layer's change in its tiles, on the calling thread", &changed, 1, change},
        {"a layer's change in its tiles, on threads", &changed, 4, change},
        {"more records than the bands make ready", &many, 4, fresh(true)},
    };
    const auto atOnce = [](const LayerPicture& p) {
        RasterSurface s = MakeSceneViewSurface();
        s.SetPersistentDrawing(false);
        return DrawLayerPicture(s, p, 1, true);
    };
    const std::vector<Pixel> expectedChanged = atOnce(changed), expectedMany = atOnce(many);
    for (const Path& path : paths) {
        RasterSurface s = MakeSceneViewSurface();
        s.SetDrawThreads(path.threads);
        const std::vector<Pixel> shown = path.draw(s, *path.picture);
        const std::vector<Pixel>& expected = path.picture == &many ? expectedMany : expectedChanged;
        EXPECT_EQ(std::mismatch(shown.begin(), shown.end(), expected.begin()).first - shown.begin(),
                  static_cast<std::ptrdiff_t>(shown.size()))
            << path.name;
    }
}

// Lines and circles drawn into the persistent image are kept and painted later, in bands of
// rows on several threads; drawn with persistence off they go to the screen at once. Both must
// give the same pixels for any mix of calls: long and short lines of every pen, rings of more
// sizes than the surface keeps masks for, rings too wide for a mask, fills, far positions, and
// calls that are never kept (points, polygons, inverting) in between.
TEST(RasterSurface, KeptDrawingPaintsWhatDrawingAtOnceDoes) {
    Uniform next{2024u};
    // Gives 0 to n - 1; the remainder keeps the result below n whatever the conversion to float
    // does.
    const auto pick = [&](int n) { return static_cast<int>(next(0, n)) % n; };
    const float radii[] = {0, 0.05f, 0.1f, 0.3f, 0.5f, 0.6f, 1,  1.5f, 2,  2.5f, 3,
                           4, 5,     6.5f, 8,    10,   13,   17, 22,   30, 40};
    const auto drawAll = [&](RasterSurface& s) {
        // Starting again from the same seed gives each surface the same 12000 calls. Without it
        // the second picture would come from the continuation of the sequence.
        next.seed = 2024;
        for (int k = 0; k < 12000; ++k) {
            // Three quarters of the shapes get pen 1, the rest a pen from 1 to 7. State is set
            // afresh in each round, so a width or fill left over from one shape does not reach the
            // next.
            s.SetDrawWidth(pick(4) == 0 ? 1 + pick(7) : 1);
            s.SetFillStyle(pick(5) == 0 ? FillStyle::Solid : FillStyle::Transparent);
            s.SetFillColor(Rgb(pick(256), 0, pick(256)));
            const Color color = Rgb(pick(256), pick(256), pick(256));
            const bool far = pick(50) == 0;
            const float x1 = far ? next(-3e7, 3e7) : next(-20, 150), y1 = next(-20, 120);
            const float x2 = next(-20, 150), y2 = far ? next(-3e7, 3e7) : next(-20, 120);
            switch (pick(10)) {
            case 0:
            case 1:
                // Two ring sizes as a view uses, now and then one of many more (more than
                // the surface keeps masks for), and rarely one too wide for a mask, which is
                // drawn at once.
                if (k % 4000 == 500) {
                    s.Circle(x2, y1, 200, color);
                } else if (k % 4000 < 20) {
                    s.Circle(x2, y1, radii[pick(std::size(radii))], color);
                } else {
                    const int pens[] = {1, 2, 3, 6};
                    s.SetDrawWidth(pens[pick(4)]);
                    s.Circle(x2, y1, pick(2) == 0 ? 0.3f : 1.0f, color);
                }
                break;
            case 2:
                s.SetForeColor(color);
                // Far positions reach 3e7 * 6.87, about 2.1e8, which still fits in an int.
                s.MoveToEx(static_cast<int>(x1 * 6.87), static_cast<int>(y1 * 6.49));
                s.LineTo(static_cast<int>(x2 * 6.87), static_cast<int>(y2 * 6.49));
                break;
            case 3:
                // Rarely, so that most of what is kept is painted on threads.
                if (k % 3000 == 1000) {
                    const PixelPoint corners[] = {ScenePixel(x1, y1), ScenePixel(x2, y2),
                                                  ScenePixel(x1, y2)};
                    s.Polygon(corners, 3);
                } else if (k % 3000 == 2000) {
                    // Inverting depends on what lies beneath, so drawing kept so far has to be
                    // painted before this line; a point or polygon likewise has to land above what
                    // came earlier.
                    s.SetDrawMode(DrawMode::Invert);
                    s.Line(x1, y1, x2, y2);
                    s.SetDrawMode(DrawMode::CopyPen);
                } else if (k % 3000 == 2500) {
                    s.SetForeColor(color);
                    s.Point(x1, y1);
                } else {
                    s.Line(x1, y1, x2, y2, color);
                }
                break;
            default:
                s.Line(x1, y1, x2, y2, color);
            }
        }
    };
    RasterSurface atOnce = MakeSceneViewSurface();
    // With persistence off nothing is kept for later, which makes this surface the reference for
    // the order in which shapes cover each other.
    atOnce.SetPersistentDrawing(false);
    drawAll(atOnce);
    const std::vector<Pixel> expected(
        atOnce.ScreenPixels(), atOnce.ScreenPixels() + atOnce.PixelWidth() * atOnce.PixelHeight());
    for (const int threads : {1, 2, 5, 8}) {
        RasterSurface kept = MakeSceneViewSurface();
        kept.SetDrawThreads(threads);
        drawAll(kept);
        kept.Refresh();
        const std::vector<Pixel> shown(
            kept.ScreenPixels(), kept.ScreenPixels() + kept.PixelWidth() * kept.PixelHeight());
        // Yields the index of the first differing pixel, or the picture's size when there is none.
        // On failure, the index divided by 893 is the row and the remainder the column.
        EXPECT_EQ(std::mismatch(shown.begin(), shown.end(), expected.begin()).first - shown.begin(),
                  static_cast<std::ptrdiff_t>(shown.size()))
            << threads << " threads";
    }
}

// After Clear the background and the first grid dots are put in only when the image is
// needed; whatever comes next, the picture is the one drawing at once gives.
TEST(RasterSurface, WhatFollowsClearAndTheGridSeesThem) {
    struct Case {
        const char* name;
        void (*then)(RasterSurface&);
    };
    const Case cases[] = {
        {"nothing", [](RasterSurface&) {}},
        {"a line", [](RasterSurface& s) { s.Line(1, 1, 120, 90, kRed); }},
        {"a point", [](RasterSurface& s) { s.Point(10.2f, 10.7f); }},
        {"inverting",
         [](RasterSurface& s) {
             s.SetDrawMode(DrawMode::Invert);
             s.Line(0, 0, 130, 100);
             s.SetDrawMode(DrawMode::CopyPen);
         }},
        {"a polygon",
         [](RasterSurface& s) {
             const PixelPoint corners[] = {{10, 10}, {300, 40}, {100, 400}};
             s.SetFillStyle(FillStyle::Solid);
             s.Polygon(corners, 3);
         }},
        {"a second grid",
         [](RasterSurface& s) {
             s.SetForeColor(kBlue);
             s.GridDots(20, 10);
         }},
        {"a grid at another scale",
         [](RasterSurface& s) {
             // The first grid may still be waiting when the scale changes, yet its dots belong at
             // the old spacing of 6.87 x 6.49 pixels and only the second grid's at 3 x 3.
             s.SetPixelsPerUnit(3, 3);
             s.GridDots(131, 100);
         }},
        {"a wide circle",
         [](RasterSurface& s) {
             s.SetDrawWidth(3);
             // The radius is about 1085 pixels and the opposite corner about 1104 from the centre,
             // so only a short arc near that corner is in the picture.
             s.Circle(0, 0, 158, Rgb(0, 160, 0)); // too wide for a mask, near a corner
         }},
    };
    const auto picture = [](RasterSurface& s, const Case& c) {
        s.Clear();
        s.SetForeColor(kBlack);
        s.GridDots(131, 100);
        c.then(s);
        s.Refresh();
        return std::vector<Pixel>(s.ScreenPixels(),
                                  s.ScreenPixels() + s.PixelWidth() * s.PixelHeight());
    };
    for (const Case& c : cases) {
        RasterSurface atOnce = MakeSceneViewSurface();
        atOnce.SetPersistentDrawing(false);
        atOnce.Clear();
        atOnce.SetForeColor(kBlack);
        atOnce.GridDots(131, 100);
        c.then(atOnce);
        const std::vector<Pixel> expected(atOnce.ScreenPixels(),
                                          atOnce.ScreenPixels() +
                                              atOnce.PixelWidth() * atOnce.PixelHeight());
        RasterSurface surface = MakeSceneViewSurface();
        // Clear has to discard this line, whether it was already painted or still kept.
        surface.Line(0, 0, 130, 100, kRed); // drawing under the background
        EXPECT_EQ(picture(surface, c), expected) << c.name;
        // Looking at the image first.
        RasterSurface looked = MakeSceneViewSurface();
        looked.Clear();
        looked.SetForeColor(kBlack);
        looked.GridDots(131, 100);
        // Reading one pixel forces the pending background and dots into the image, so the step
        // that follows takes the path of drawing on a finished picture. The first dot sits near
        // (3, 3), so (0, 0) shows plain background.
        EXPECT_EQ(looked.PersistentPixel(0, 0), ToPixel(kSceneViewBackground)) << c.name;
        c.then(looked);
        looked.Refresh();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), looked.ScreenPixels())) << c.name;
    }
}

// A kept layer whose drawing changed is painted again only where the change reaches. After each
// change, and after changing back, the picture is the one a fresh surface paints, for changes
// small and large, on one thread and on several.
TEST(RasterLayer, AChangedLayerShowsWhatAFreshOneDoes) {
    struct Shape {
        float x1, y1, x2, y2;
        Color color;
        int pen;
        bool round;
    };
    Uniform next{77u};
    const auto randomShape = [&] {
        // One shape in twenty falls to each special kind, and the rest are plain thin lines. The
        // braces below evaluate from left to right, so the random numbers go to the fields in
        // their written order.
        const int kind = static_cast<int>(next(0, 20));
        Shape s{next(-5, 135),
                next(-5, 105),
                next(-5, 135),
                next(-5, 105),
                Rgb(static_cast<int>(next(0, 255)), 90, 20),
                kind == 0 ? 2 : 1,
                kind == 1};
        if (kind == 2) { // short
            s.x2 = s.x1 + next(-2, 2);
            s.y2 = s.y1 + next(-2, 2);
        } else if (kind == 3) { // level, with one row of pixels
            s.y2 = s.y1;
        } else if (kind == 4) { // upright, with one column
            s.x2 = s.x1;
        }
        return s;
    };
    std::vector<Shape> base;
    for (int k = 0; k < 7000; ++k) {
        base.push_back(randomShape());
    }
    // Each picture gets a key not used before, so no layer can be taken over by key alone, and the
    // calls are compared with the kept ones instead.
    std::uint32_t key = 0;
    const auto draw = [&](RasterSurface& surface, const std::vector<Shape>& shapes) {
        *surface.LayerKey() = {++key};
        surface.RestoreLayer();
        surface.Clear();
        // The previous picture leaves the pen at 2 after its green circle; without this reset the
        // grid dots would differ between a fresh surface and a used one.
        surface.SetDrawWidth(1);
        surface.SetForeColor(kBlack);
        surface.GridDots(131, 100);
        for (const Shape& s : shapes) {
            surface.SetDrawWidth(s.pen);
            if (s.round) {
                surface.Circle(s.x1, s.y1, 1, s.color);
            } else {
                surface.Line(s.x1, s.y1, s.x2, s.y2, s.color);
            }
        }
        // What comes after this call lies over the layer and is not part of it, so the green
        // circle must not turn up in the layer the next picture starts from.
        surface.KeepLayer();
        surface.SetDrawWidth(2);
        surface.Circle(60, 50, 1, Rgb(0, 160, 0)); // drawing over the layer
        surface.Refresh();
        return std::vector<Pixel>(surface.ScreenPixels(),
                                  surface.ScreenPixels() +
                                      surface.PixelWidth() * surface.PixelHeight());
    };
    struct Edit {
        const char* name;
        std::function<void(std::vector<Shape>&)> apply;
    };
    const Edit edits[] = {
        {"one inserted", [&](auto& v) { v.insert(v.begin() + 3000, randomShape()); }},
        {"one removed", [](auto& v) { v.erase(v.begin() + 10); }},
        {"an end moved", [](auto& v) { v[4000].x2 += 0.5f; }},
        {"a colour", [](auto& v) { v[6999].color = kBlue; }},
        {"a round moved",
         [](auto& v) {
             const auto r = std::find_if(v.begin(), v.end(), [](auto& s) { return s.round; });
             r->x1 += 3;
         }},
        {"a wide line", [](auto& v) { v[0].pen = 2; }},
        {"a long run inserted",
         [&](auto& v) {
             std::vector<Shape> run;
             for (int k = 0; k < 40; ++k) {
                 run.push_back(randomShape());
             }
             v.insert(v.begin() + 500, run.begin(), run.end());
         }},
        {"a star of bands",
         [](auto& v) {
             // Adds 41 shapes of pen 2 that share one starting point in the middle of the scene,
             // so many small changes meet in the same place.
             for (int k = 100; k < 7000; k += 170) {
                 Shape band = v[static_cast<std::size_t>(k)];
                 band.x1 = 65;
                 band.y1 = 50;
                 band.pen = 2;
                 band.color = Rgb(0, 160, 0);
                 v.insert(v.begin() + k, band);
             }
         }},
        {"two swapped", [](auto& v) { std::swap(v[2000], v[2001]); }},
        {"appended",
         [&](auto& v) {
             for (int k = 0; k < 100; ++k) {
                 v.push_back(randomShape());
             }
         }},
        {"the last removed", [](auto& v) { v.resize(v.size() - 300); }},
        {"everything moved",
         [](auto& v) {
             for (Shape& s : v) {
                 // A shift of 0.2 units is about 1.3 pixels, so the new picture differs nearly
                 // everywhere the old one had lines.
                 s.y1 += 0.2f;
             }
         }},
        {"nothing left", [](auto& v) { v.clear(); }},
    };
    // Each change once, and the pictures a fresh surface paints of it and of the base.
    const auto fresh = [&](const std::vector<Shape>& shapes) {
        RasterSurface surface = MakeSceneViewSurface();
        return draw(surface, shapes);
    };
    std::vector<std::vector<Shape>> changes;
    std::vector<std::vector<Pixel>> expected;
    for (const Edit& edit : edits) {
        // The changed lists are stored because randomShape moves the sequence on: applying an edit
        // again for the next thread count would give other shapes than the expected picture has.
        changes.push_back(base);
        edit.apply(changes.back());
        expected.push_back(fresh(changes.back()));
    }
    const std::vector<Pixel> expectedBase = fresh(base);
    const auto firstDifference = [](const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
        return std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    };
    for (const int threads : {1, 4}) {
        RasterSurface kept = MakeSceneViewSurface();
        kept.SetDrawThreads(threads);
        // Puts the base into the layer first, so that each edit is painted as a change of the
        // base. Going back to the base after each one also keeps the edits apart.
        draw(kept, base);
        for (std::size_t k = 0; k < changes.size(); ++k) {
            const std::vector<Pixel> shown = draw(kept, changes[k]);
            EXPECT_EQ(firstDifference(shown, expected[k]), std::ptrdiff_t(shown.size()))
                << edits[k].name << ", " << threads << " threads";
            const std::vector<Pixel> back = draw(kept, base);
            EXPECT_EQ(firstDifference(back, expectedBase), std::ptrdiff_t(back.size()))
                << edits[k].name << ", changed back, " << threads << " threads";
        }
    }
}

// A long batch of lines, which a surface that keeps its drawing takes on several threads, leaves
// the pixels of the same lines drawn one by one, on a fresh picture and as a change of a kept
// layer; lines far outside, whose records are left out, sit where the pieces begin and end.
TEST(RasterLayer, ABatchOfLinesPaintsWhatTheLinesOneByOneDo) {
    Uniform next{5u};
    std::vector<LineCall> calls;
    for (int k = 0; k < 20000; ++k) {
        const int kind = static_cast<int>(next(0, 10));
        LineCall call{next(-5, 135),
                      next(-5, 105),
                      next(-5, 135),
                      next(-5, 105),
                      Rgb(static_cast<int>(next(0, 255)), 90, 20),
                      kind == 0 ? 2 : 1};
        // Lines at the start and end of each thousand lie outside, among them the very last,
        // number 19999.
        if (kind == 1 || k % 1000 == 0 || k % 1000 == 999) {
            call.x1 = call.x2 = 1e9f; // wholly outside: no record
        } else if (kind == 2) {
            call.width = 5;
        }
        calls.push_back(call);
    }
    std::uint32_t key = 0;
    const auto draw = [&](RasterSurface& surface, const std::vector<LineCall>& lines, bool batch) {
        *surface.LayerKey() = {++key};
        surface.RestoreLayer();
        surface.Clear();
        surface.SetDrawWidth(3);
        surface.GridDots(131, 100);
        if (batch) {
            surface.Lines(lines.data(), lines.size());
        } else {
            surface.Surface::Lines(lines.data(), lines.size()); // one Line call at a time
        }
        // A batch must leave the pen as single calls would, at the width of its last line, even
        // though that line lies outside and leaves no record. The list must not be empty here.
        EXPECT_EQ(surface.DrawWidth(), lines.back().width);
        surface.KeepLayer();
        surface.Refresh();
        return std::vector<Pixel>(surface.ScreenPixels(),
                                  surface.ScreenPixels() +
                                      surface.PixelWidth() * surface.PixelHeight());
    };
    std::vector<LineCall> changed = calls;
    // Numbers 3000 and 17000 are multiples of 1000 and lie outside, so those two changes alter the
    // list of calls but no pixel; only the first one can move a line that shows.
    changed[12345].x1 += 4;
    changed[3000].width = 2;
    changed.erase(changed.begin() + 17000);
    RasterSurface oneByOne = MakeSceneViewSurface();
    const std::vector<Pixel> expected = draw(oneByOne, calls, false);
    const std::vector<Pixel> expectedChange = draw(oneByOne, changed, false);
    for (const int threads : {1, 4}) {
        RasterSurface batched = MakeSceneViewSurface();
        batched.SetDrawThreads(threads);
        // The same surface is used three times: first with no earlier layer, then with the changed
        // list over the kept layer, then back to the first list.
        EXPECT_TRUE(draw(batched, calls, true) == expected) << threads << " threads";
        EXPECT_TRUE(draw(batched, changed, true) == expectedChange) << threads << " threads";
        EXPECT_TRUE(draw(batched, calls, true) == expected) << threads << " threads, back";
    }
    // A copy of a surface whose threads were woken for a picture draws on threads of its own.
    RasterSurface original = MakeSceneViewSurface();
    original.SetDrawThreads(4);
    draw(original, calls, true);
    *original.LayerKey() = {++key};
    // The new key matches no kept layer, so the call reports that the picture has to be drawn, and
    // the surface is copied in that state, before any drawing follows.
    EXPECT_FALSE(original.RestoreLayer());
    RasterSurface copy = original;
    copy.Refresh();
    EXPECT_TRUE(std::equal(copy.ScreenPixels(), copy.ScreenPixels() + expected.size(),
                           original.PersistentPixels()));
    // The copy draws first and the original after it, and both must reach the same picture, so
    // neither may disturb the layer the other one keeps.
    EXPECT_TRUE(draw(copy, changed, true) == expectedChange);
    EXPECT_TRUE(draw(original, changed, true) == expectedChange);
}
