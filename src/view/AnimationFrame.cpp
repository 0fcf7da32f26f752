#include "AnimationFrame.h"

#include "EditorColors.h"
#include "MusclePanel.h"
#include "sim/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

const ScenePoint* PointOrNull(const SimulationState& sim, int index) {
    return sim.Points.contains(index) ? &sim.Points[index] : nullptr;
}

// The floor sits a circle radius lower, under the rim of a ring resting on y = 99.
float FloorY(const DisplaySettings& display) {
    return static_cast<float>(99.0 + display.PicCircleRadius);
}

void DrawArena(const DisplaySettings& display, Surface& pic) {
    const float floorY = FloorY(display);
    pic.Line(0, floorY, 130, floorY);
    // The right-hand arc in 17 segments from -0.8 to 0.9 rad, about (50, 50).
    for (int i = -8; i <= 8; ++i) {
        const float a1 = static_cast<float>(i * 0.1);
        const float a2 = static_cast<float>(i * 0.1 + 0.1);
        pic.Line(static_cast<float>(50 + PolarX(a1, 80)), static_cast<float>(50 + PolarY(a1, 80)),
                 static_cast<float>(50 + PolarX(a2, 80)), static_cast<float>(50 + PolarY(a2, 80)));
    }
}

// The floor from wall to wall, drawn only where the view shows it (a line of 10,000 units is
// millions of pixels at 8× zoom), the walls, and the distance marks standing on the floor.
void DrawLongTrack(const DisplaySettings& display, const Camera& camera, Surface& pic) {
    const float floorY = FloorY(display);
    const double right = RightWallOf(TrackShape::Long);
    const double from = std::max(camera.left - 1, 0.0);
    const double to = std::min(camera.left + camera.Width() + 1, right);
    if (from <= to) {
        pic.Line(static_cast<float>(from), floorY, static_cast<float>(to), floorY);
    }
    pic.Line(0, 0, 0, floorY);
    pic.Line(static_cast<float>(right), 0, static_cast<float>(right), floorY);
    pic.SetDrawWidth(1);
    const DistanceMarks marks = VisibleDistanceMarks(camera, TrackShape::Long);
    for (int k = marks.first; k <= marks.last; ++k) {
        const float x = static_cast<float>(k * kDistanceMarkStep);
        const float height = k % 5 == 0 ? 3.0f : 1.5f;
        pic.Line(x, floorY, x, floorY - height, kGuideGrey);
    }
    pic.SetDrawWidth(2);
}

void DrawLinksAndPoints(const SimulationState& sim, const DisplaySettings& display,
                        const Camera& camera, Surface& pic) {
    pic.SetDrawWidth(display.PicDrawWidth);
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
    const SceneLink* link = sim.Links.begin();
    const SceneLink* const end = sim.Links.end();
    while (link != end) {
        int count = 0;
        for (; link != end && count < kBlock; ++link) {
            const ScenePoint* a = PointOrNull(sim, link->P1);
            const ScenePoint* b = PointOrNull(sim, link->P2);
            if (a == nullptr || b == nullptr) {
                continue;
            }
            const double d = Distance(a->GoalX, a->GoalY, b->GoalX, b->GoalY);
            block[count++] = {Rgb(LinkStrainRed(d, link->TargetLength), 0, 0),
                              FarCameraPixel(camera, a->GoalX, a->GoalY),
                              FarCameraPixel(camera, b->GoalX, b->GoalY)};
        }
        for (int k = 0; k < count; ++k) {
            pic.SetForeColor(block[k].color);
            pic.SetDrawWidth(display.PicDrawWidth);
            pic.MoveToEx(block[k].from.x, block[k].from.y);
            pic.LineTo(block[k].to.x, block[k].to.y);
        }
    }

    pic.SetForeColor(kBlack);
    const float radius = display.PicCircleRadius;
    if (static_cast<float>(10.0 * radius) >= 1) {
        // Truncated toward zero; a radius no dialog offers is kept from overflowing the width.
        pic.SetDrawWidth(static_cast<int>(std::min(12.0 * radius, 1e6)));
        for (const ScenePoint& p : sim.Points) {
            pic.Circle(p.GoalX, p.GoalY, radius);
        }
    }
}

void DrawPolygon(const Scene& scene, const Camera& camera, Surface& pic,
                 PolygonPixels& polygonScreen) {
    pic.SetDrawWidth(scene.display.PicDrawWidth);
    const int count = FillPolygonScreen(scene.design, scene.sim, camera, polygonScreen);
    pic.SetFillStyle(FillStyle::Solid);
    pic.Polygon(polygonScreen.data(), count);
    pic.SetFillStyle(FillStyle::Transparent);
}

void DrawMusclePanel(const SimulationState& sim, Surface& grafik) {
    const float width = grafik.ScaleWidth();
    grafik.SetDrawWidth(1);
    DrawMusclePanelGuides(grafik);

    // Each muscle's bar from its mark to the wave: its length factor minus 1 at this moment.
    grafik.SetDrawWidth(2);
    const float simTime = sim.SimTime;
    for (const SceneLink& link : sim.Links) {
        if (link.IsMuscle == kTrue) {
            grafik.Line(link.MuscleBias, link.MusclePhase,
                        MusclePanelWaveX(link.MusclePhase, simTime, width), link.MusclePhase,
                        kBlue);
        }
    }

    // The wave in 31 half-radian segments, inverting whatever lies under it.
    grafik.SetDrawMode(DrawMode::Invert);
    for (int i = 0; i <= 30; ++i) {
        const double y = i / 2.0;
        grafik.Line(MusclePanelWaveX(y, simTime, width), static_cast<float>(y),
                    MusclePanelWaveX(y + 0.5, simTime, width), static_cast<float>(y + 0.5));
    }
    grafik.SetDrawMode(DrawMode::CopyPen);

    grafik.SetDrawWidth(1);
    DrawMusclePanelMidLine(grafik);

    grafik.SetDrawWidth(2);
    for (const SceneLink& link : sim.Links) {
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

namespace {

// The scene view's part of the frame over a cleared pic; the view's camera is pic's user scale
// already.
void DrawScene(const Scene& scene, Surface& pic, PolygonPixels& polygonScreen,
               const FrameView& view) {
    pic.SetDrawWidth(2);
    pic.SetSolidLineStyle();
    if (view.track == TrackShape::Long) {
        DrawLongTrack(scene.display, view.camera, pic);
    } else {
        DrawArena(scene.display, pic);
    }
    if (scene.display.SoedinVisible == kTrue) {
        DrawLinksAndPoints(scene.sim, scene.display, view.camera, pic);
    }
    if (scene.design.PolygonShown == kTrue) {
        DrawPolygon(scene, view.camera, pic, polygonScreen);
    }
}

void DrawFrame(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen,
               const FrameView& view) {
    pic.Clear();
    grafik.Clear();
    DrawScene(scene, pic, polygonScreen, view);
    DrawMusclePanel(scene.sim, grafik);
}

} // namespace

void DrawAnimationFrame(const Scene& scene, Surface& pic, Surface& grafik,
                        PolygonPixels& polygonScreen) {
    DrawFrame(scene, pic, grafik, polygonScreen, FrameView{});
}

FrameView NextFrameView(const FrameView& last, const Scene& scene) {
    if (last.track != TrackShape::Long) {
        return last;
    }
    return {FollowedCentre(last.camera, scene.sim, last.track), last.track};
}

void DrawAnimationFrame(const Scene& scene, Surface& pic, Surface& grafik,
                        PolygonPixels& polygonScreen, const FrameView& view) {
    ApplyCamera(view.camera, pic);
    DrawFrame(scene, pic, grafik, polygonScreen, view);
}

void DrawSceneFrame(const Scene& scene, Surface& pic, PolygonPixels& polygonScreen,
                    const FrameView& view) {
    ApplyCamera(view.camera, pic);
    pic.Clear();
    DrawScene(scene, pic, polygonScreen, view);
}
