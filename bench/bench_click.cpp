// One editor click as the window handles it: the edit, the compaction and the full redraw. On
// the large scene (2,000 points, 40,000 links) the budget is 5 ms, a counter beside the time.
// A click that selects a point leaves the links as they were when none of its neighbours is
// selected, and the picture starts from the links it kept; when they are, its links change
// with it. Its 40 links run across the whole view and most of the 40,000 others cross them,
// so the whole picture is painted again.

#include "edit/Pointer.h"
#include "scene/SceneBuilders.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

namespace {

// A Shift-click on a point toggles its selection, recomputes the link selection, compacts the
// scene and redraws the editor picture on both views.
void SelectionClickWithRedraw(benchmark::State& state, Scene scene,
                              bool neighboursSelected = false) {
    if (neighboursSelected) {
        for (int k = 0; k <= scene.design.LastLink(); ++k) {
            const SceneLink& link = scene.design.Links[k];
            if (link.P1 == 0 || link.P2 == 0) {
                scene.design.Points[link.P1 == 0 ? link.P2 : link.P1].Selected = kTrue;
            }
        }
    }
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    PointerMoved(scene, scene.design.Points[0].X, scene.design.Points[0].Y);
    for (auto _ : state) {
        const PressResult result = PointerPressed(scene, kLeftButton, kShiftModifier);
        if (result.redraw) {
            Draw(scene, pic, grafik, polygonScreen);
        }
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
}

void BM_ClickWithRedraw_Default(benchmark::State& state) {
    SelectionClickWithRedraw(state, DefaultScene());
}
void BM_ClickWithRedraw_2kPoints40kLinks(benchmark::State& state) {
    SelectionClickWithRedraw(state, RandomLinksScene(2000, 40000, 2026));
    state.counters["budget_ms"] = 5;
}
void BM_ClickSelectingLinksWithRedraw_2kPoints40kLinks(benchmark::State& state) {
    SelectionClickWithRedraw(state, RandomLinksScene(2000, 40000, 2026), true);
    state.counters["budget_ms"] = 5;
}

} // namespace

BENCHMARK(BM_ClickWithRedraw_Default)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickWithRedraw_2kPoints40kLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickSelectingLinksWithRedraw_2kPoints40kLinks)->Unit(benchmark::kMillisecond);
