#include "EditorView.h"

#include "EditorColors.h"
#include "MusclePanel.h"
#include "PolygonScreen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// The scene view's grid: one dot at the centre of every unit cell, where points are placed.
constexpr int kGridColumns = 131;
constexpr int kGridRows = 100;

bool HasLiveEnds(const Scene& scene, const SceneLink& link) {
    return IsLivePoint(scene.design, link.P1) && IsLivePoint(scene.design, link.P2);
}

void LinkLine(const Scene& scene, const SceneLink& link, Surface& pic, Color color) {
    const ScenePoint& a = scene.design.Points[link.P1];
    const ScenePoint& b = scene.design.Points[link.P2];
    pic.Line(a.X, a.Y, b.X, b.Y, color);
}

void MidpointCircle(const Scene& scene, const SceneLink& link, Surface& pic, float radius,
                    Color color) {
    const ScenePoint& a = scene.design.Points[link.P1];
    const ScenePoint& b = scene.design.Points[link.P2];
    pic.Circle(static_cast<float>((static_cast<double>(a.X) + b.X) / 2),
               static_cast<float>((static_cast<double>(a.Y) + b.Y) / 2), radius, color);
}

// The calls of a batch at the most: enough for the drawing threads to share, and few enough
// that a design of millions of links never has the calls of all of them held at once.
constexpr std::size_t kMostCallsPerBatch = std::size_t{3} << 17;

// The design's links: a selected link shows as a green band under its grey line, and muscles
// are drawn over them in blue. They go to the surface in batches, which a large design's
// picture takes on several threads; a design of up to a third of kMostCallsPerBatch links
// makes one batch.
void DrawDesignLinks(const Scene& scene, Surface& pic) {
    const int lastLink = scene.design.LastLink();
    pic.SetDrawWidth(1);
    thread_local std::vector<LineCall> calls; // kept between pictures, as large as the last
    // At most two calls a link and one more a muscle, written in place: a large design's
    // batch is written in less time so than call by call.
    calls.resize(
        std::min(3 * static_cast<std::size_t>(std::max(lastLink + 1, 0)), kMostCallsPerBatch));
    LineCall* next = calls.data();
    const auto send = [&] {
        pic.Lines(calls.data(), static_cast<std::size_t>(next - calls.data()));
        next = calls.data();
    };
    const auto add = [&](const SceneLink& link, Color color, int width) {
        if (next == calls.data() + calls.size()) {
            send();
        }
        const ScenePoint& a = scene.design.Points[link.P1];
        const ScenePoint& b = scene.design.Points[link.P2];
        *next++ = {a.X, a.Y, b.X, b.Y, color, width};
    };
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if (!HasLiveEnds(scene, link)) {
            continue;
        }
        if (link.Selected == kTrue) {
            add(link, kGreen, 2);
        }
        add(link, kLinkGrey, 1);
    }
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if (link.IsMuscle == kTrue && HasLiveEnds(scene, link)) {
            add(link, kBlue, 1);
        }
    }
    send();
}

void DrawDesignPoints(const Scene& scene, Surface& pic) {
    pic.SetDrawWidth(2);
    const int lastPoint = scene.design.LastPoint();
    for (int k = 0; k <= lastPoint; ++k) {
        const ScenePoint& point = scene.design.Points[k];
        pic.Circle(point.X, point.Y, 1, point.Selected != kFalse ? kGreen : kBlack);
    }
}

// Designs with more links than this are drawn afresh every time: their key would take more
// memory (20 bytes a link, twice) than the copy is worth.
constexpr int kMostLinksForLayer = 1 << 20;

// The key of the picture's first layer, the grid and the design's links: everything those
// calls depend on that can change between two pictures. For each link drawn, in order, the
// bits of its ends' positions and whether it is selected and a muscle.
void DesignLinksKey(const Scene& scene, std::vector<std::uint32_t>& key) {
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const bool ready = scene.SceneReady == kTrue;
    key.push_back(ready ? 1 : 0);
    if (!ready) {
        return;
    }
    const int lastLink = scene.design.LastLink();
    // Written in place, five words a link drawn, and cut to what was written.
    const std::size_t first = key.size();
    key.resize(first + 5 * static_cast<std::size_t>(std::max(lastLink + 1, 0)));
    std::uint32_t* next = key.data() + first;
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if (!HasLiveEnds(scene, link)) {
            continue;
        }
        const ScenePoint& a = scene.design.Points[link.P1];
        const ScenePoint& b = scene.design.Points[link.P2];
        next[0] = bits(a.X);
        next[1] = bits(a.Y);
        next[2] = bits(b.X);
        next[3] = bits(b.Y);
        next[4] = (link.Selected == kTrue ? 1u : 0u) | (link.IsMuscle == kTrue ? 2u : 0u);
        next += 5;
    }
    key.resize(static_cast<std::size_t>(next - key.data()));
}

void DrawHotPointLinks(const Scene& scene, Surface& pic) {
    const int hot = scene.editor.HotPoint;
    const int lastLink = scene.design.LastLink();
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if ((link.P1 == hot || link.P2 == hot) && HasLiveEnds(scene, link)) {
            LinkLine(scene, link, pic, kRed);
        }
    }
    pic.SetDrawWidth(6);
    const ScenePoint& point = scene.design.Points[hot];
    pic.Circle(point.X, point.Y, 0.6f, kDarkRed);
    pic.SetDrawWidth(2);
}

void DrawMuscleRings(const Scene& scene, Surface& pic) {
    pic.SetDrawWidth(3);
    const int lastLink = scene.design.LastLink();
    for (int k = 0; k <= lastLink; ++k) {
        const SceneLink& link = scene.design.Links[k];
        if (link.IsMuscle == kTrue && HasLiveEnds(scene, link)) {
            MidpointCircle(scene, link, pic, 0.3f, kBlue);
        }
    }
    pic.SetDrawWidth(2);
}

// A hovered or selected link: a red line and a ring at its midpoint.
void MarkLink(const Scene& scene, int index, Surface& pic, Color ringColor) {
    if (!IsLiveLink(scene.design, index)) {
        return;
    }
    const SceneLink& link = scene.design.Links[index];
    if (!HasLiveEnds(scene, link)) {
        return;
    }
    LinkLine(scene, link, pic, kRed);
    MidpointCircle(scene, link, pic, 0.5f, ringColor);
}

// The polygon from its corners' design positions; corners that name no point are left out.
void DrawPolygon(const Design& design, const Camera& camera, Surface& pic,
                 PolygonPixels& polygonScreen) {
    const int corners = FillPolygonScreen(design, camera, polygonScreen);
    pic.SetFillStyle(FillStyle::Solid);
    if (corners > 0) {
        pic.Polygon(polygonScreen.data(), corners);
    }
    pic.SetFillStyle(FillStyle::Transparent);
}

// The picture; the camera is pic's user scale already.
void DrawPicture(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen,
                 const Camera& camera) {
    pic.SetSolidLineStyle();
    // The grid and the links are the bulk of a large picture and change less often than the
    // rest (hover, point selection, the panel): a surface that kept them from the last picture
    // starts from that copy when they are the same.
    std::vector<std::uint32_t>* key =
        scene.design.LastLink() < kMostLinksForLayer ? pic.LayerKey() : nullptr;
    if (key != nullptr) {
        DesignLinksKey(scene, *key);
    }
    const bool restored = key != nullptr && pic.RestoreLayer();
    if (!restored) {
        pic.Clear();
    }
    grafik.Clear();
    pic.SetDrawWidth(1);

    pic.SetForeColor(kBlack);
    if (!restored) {
        pic.GridDots(kGridColumns, kGridRows);
        if (scene.SceneReady == kTrue) {
            DrawDesignLinks(scene, pic);
        }
        if (key != nullptr) {
            pic.KeepLayer();
        }
    }
    if (scene.SceneReady == kTrue) {
        DrawDesignPoints(scene, pic);
    }

    DrawMusclePanelFirstPart(scene, grafik);

    const bool hotPoint = IsLivePoint(scene.design, scene.editor.HotPoint);
    if (scene.editor.EditMode == kPointMode && hotPoint) {
        DrawHotPointLinks(scene, pic);
    }

    DrawMuscleRings(scene, pic);

    DrawMusclePanelDots(scene, grafik);

    if (scene.editor.EditMode == kLinkMode) {
        MarkLink(scene, scene.editor.HotLink, pic, kDarkRed);
        // Drawn last, so a link both hovered and selected shows as selected.
        MarkLink(scene, scene.editor.SelectedLink, pic, kRed);
        DrawMusclePanelLinkMarks(scene, grafik);
    }

    // The point a press of the selection tool would take.
    if (scene.editor.EditMode == kSelectMode && hotPoint) {
        const ScenePoint& point = scene.design.Points[scene.editor.HotPoint];
        pic.Circle(point.X, point.Y, 0.6f, kDarkRed);
    }

    if (scene.editor.EditMode == kPolygonMode) {
        if (scene.design.PolygonShown == kTrue) {
            DrawPolygon(scene.design, camera, pic, polygonScreen);
        }
        if (hotPoint) {
            const ScenePoint& point = scene.design.Points[scene.editor.HotPoint];
            pic.Circle(point.X, point.Y, 0.6f, kDarkRed);
        }
    }

    pic.Refresh();
    grafik.Refresh();
}

} // namespace

void Draw(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen) {
    DrawPicture(scene, pic, grafik, polygonScreen, Camera{});
}

void Draw(const Scene& scene, Surface& pic, Surface& grafik, PolygonPixels& polygonScreen,
          const Camera& camera) {
    ApplyCamera(camera, pic);
    DrawPicture(scene, pic, grafik, polygonScreen, camera);
}
