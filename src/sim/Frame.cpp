#include "Frame.h"

#include "Geometry.h"
#include "view/PolygonScreen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Color kGrey = Rgb(128, 128, 128);
constexpr float kFar = 1e8f; // far outside the view, and 6.87 x kFar fits in 32 bits

// A resolved position as a device pixel; a position that ran away (or is not a number) is
// brought into a range where the conversion to integers cannot overflow.
PixelPoint FramePixel(float x, float y) {
    auto tame = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kFar, kFar); };
    return ScenePixel(tame(x), tame(y));
}

const ScenePoint* PointOrNull(const Scene& scene, int index) {
    return IsLivePoint(scene, index) ? &scene.Points[index] : nullptr;
}

void DrawArena(const Scene& scene, Surface& pic) {
    // The floor sits a circle radius lower, under the rim of a ring resting on y = 99.
    const float floorY = static_cast<float>(99.0 + scene.PicCircleRadius);
    pic.Line(0, floorY, 130, floorY);
    // The right-hand arc in 17 segments from -0.8 to 0.9 rad, about (50, 50).
    for (int i = -8; i <= 8; ++i) {
        const float a1 = static_cast<float>(i * 0.1);
        const float a2 = static_cast<float>(i * 0.1 + 0.1);
        pic.Line(static_cast<float>(50 + PolarX(a1, 80)), static_cast<float>(50 + PolarY(a1, 80)),
                 static_cast<float>(50 + PolarX(a2, 80)), static_cast<float>(50 + PolarY(a2, 80)));
    }
}

void DrawLinksAndPoints(const Scene& scene, Surface& pic) {
    pic.SetDrawWidth(scene.PicDrawWidth);
    pic.SetSolidLineStyle();
    // The colours and pixels of a block of links are worked out before any of them is drawn,
    // so that the square roots and divisions of neighbouring links overlap instead of each
    // waiting behind the drawing calls of the link before.
    constexpr int kBlock = 256;
    struct Stroke {
        Color color;
        PixelPoint from, to;
    };
    Stroke block[kBlock];
    const SceneLink* link = scene.Links.begin();
    const SceneLink* const end = scene.Links.end();
    while (link != end) {
        int count = 0;
        for (; link != end && count < kBlock; ++link) {
            const ScenePoint* a = PointOrNull(scene, link->P1);
            const ScenePoint* b = PointOrNull(scene, link->P2);
            if (a == nullptr || b == nullptr) {
                continue;
            }
            const double d = Distance(a->GoalX, a->GoalY, b->GoalX, b->GoalY);
            block[count++] = {Rgb(LinkStrainRed(d, link->TargetLength), 0, 0),
                              FramePixel(a->GoalX, a->GoalY), FramePixel(b->GoalX, b->GoalY)};
        }
        for (int k = 0; k < count; ++k) {
            pic.SetForeColor(block[k].color);
            pic.SetDrawWidth(scene.PicDrawWidth);
            pic.MoveToEx(block[k].from.x, block[k].from.y);
            pic.LineTo(block[k].to.x, block[k].to.y);
        }
    }

    pic.SetForeColor(kBlack);
    const float radius = scene.PicCircleRadius;
    if (static_cast<float>(10.0 * radius) >= 1) {
        // Truncated toward zero; a radius no dialog offers is kept from overflowing the width.
        pic.SetDrawWidth(static_cast<int>(std::min(12.0 * radius, 1e6)));
        for (const ScenePoint& p : scene.Points) {
            pic.Circle(p.GoalX, p.GoalY, radius);
        }
    }
}

void DrawPolygon(Scene& scene, Surface& pic) {
    pic.SetDrawWidth(scene.PicDrawWidth);
    const int count = FillPolygonScreen(scene, true);
    pic.SetFillStyle(FillStyle::Solid);
    pic.Polygon(scene.PolygonScreen.data(), count);
    pic.SetFillStyle(FillStyle::Transparent);
}

// x of the wave at height y: 0.5 sin(y + SimTime) + W / 2, W read from the panel each time.
float WaveX(double y, float simTime, const Surface& grafik) {
    return static_cast<float>(0.5 * std::sin(y + simTime) + grafik.ScaleWidth() / 2.0);
}

void DrawMusclePanel(const Scene& scene, Surface& grafik) {
    grafik.SetDrawWidth(1);
    for (int i = 1; i <= 19; ++i) {
        const float y = static_cast<float>(1.57 * i / 2);
        grafik.Line(0, y, 1, y, kGrey);
    }

    // Each muscle's bar from its mark to the wave: its length factor minus 1 at this moment.
    grafik.SetDrawWidth(2);
    const float simTime = scene.SimTime;
    for (const SceneLink& link : scene.Links) {
        if (link.IsMuscle == kTrue) {
            const double s = std::sin(static_cast<double>(simTime) + link.MusclePhase);
            grafik.Line(link.MuscleBias, link.MusclePhase,
                        static_cast<float>(0.5 * s + grafik.ScaleWidth() / 2.0), link.MusclePhase,
                        kBlue);
        }
    }

    // The wave in 31 half-radian segments, inverting whatever lies under it.
    grafik.SetDrawMode(DrawMode::Invert);
    for (int i = 0; i <= 30; ++i) {
        const double y = i / 2.0;
        grafik.Line(WaveX(y, simTime, grafik), static_cast<float>(y),
                    WaveX(y + 0.5, simTime, grafik), static_cast<float>(y + 0.5));
    }
    grafik.SetDrawMode(DrawMode::CopyPen);

    grafik.SetDrawWidth(1);
    grafik.Line(0.5f, 0, 0.5f, 80, kGrey);

    grafik.SetDrawWidth(2);
    for (const SceneLink& link : scene.Links) {
        if (link.IsMuscle == kTrue) {
            grafik.Circle(link.MuscleBias, link.MusclePhase, 0.05f);
        }
    }
}

} // namespace

int LinkStrainRed(double d, float targetLength) {
    if (!(targetLength > 0)) {
        return 255;
    }
    const double k = 500 * std::fabs(d - targetLength) / targetLength;
    const double r = 255 - 255 / (1 + k);
    if (!(r >= 0)) { // d not a number
        return 255;
    }
    // Adding and taking away 2^52 leaves r rounded to a whole number, halves to even, in the
    // default rounding mode: the same as nearbyint, without a library call per link.
    constexpr double kWhole = 0x1p52;
    return static_cast<int>((std::min(r, 255.0) + kWhole) - kWhole);
}

void DrawAnimationFrame(Scene& scene, Surface& pic, Surface& grafik) {
    pic.Clear();
    grafik.Clear();
    pic.SetDrawWidth(2);
    pic.SetSolidLineStyle();
    DrawArena(scene, pic);
    if (scene.SoedinVisible == kTrue) {
        DrawLinksAndPoints(scene, pic);
    }
    if (scene.PolygonShown == kTrue) {
        DrawPolygon(scene, pic);
    }
    DrawMusclePanel(scene, grafik);
}
