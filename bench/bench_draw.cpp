// The editor picture is redrawn on every pointer move that changes the hover state, so the
// default scene's redraw has to stay far below a millisecond; the large scene shows how the
// cost grows with the links.

#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

namespace {

void Run(benchmark::State& state, Scene& scene) {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    for (auto _ : state) {
        Draw(scene, pic, grafik, polygonScreen);
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
}

void BM_DrawDefaultScene(benchmark::State& state) {
    Scene scene = DefaultScene();
    Run(state, scene);
}
BENCHMARK(BM_DrawDefaultScene)->Unit(benchmark::kMicrosecond);

// A hovered point: its links are drawn a second time in red.
void BM_DrawDefaultSceneHover(benchmark::State& state) {
    Scene scene = DefaultScene();
    scene.editor.HotPoint = 0;
    Run(state, scene);
}
BENCHMARK(BM_DrawDefaultSceneHover)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneLinkMode(benchmark::State& state) {
    Scene scene = DefaultScene();
    scene.editor.EditMode = kLinkMode;
    scene.editor.HotLink = 0;
    scene.editor.SelectedLink = 152;
    Run(state, scene);
}
BENCHMARK(BM_DrawDefaultSceneLinkMode)->Unit(benchmark::kMicrosecond);

void BM_DrawLargeScene(benchmark::State& state) {
    Scene scene = RandomLinksScene(2000, 40000, 2026);
    scene.editor.HotPoint = 0;
    Run(state, scene);
}
BENCHMARK(BM_DrawLargeScene)->Unit(benchmark::kMillisecond);

} // namespace
