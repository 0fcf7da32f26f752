// The editor picture is redrawn on every pointer move that changes the hover state, so the
// default scene's redraw has to stay far below a millisecond; the large scene shows how the
// cost grows with the links.

#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_set>

namespace {

Scene DefaultScene() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return scene;
}

// `points` random cell-centre points joined by `links` random distinct pairs.
Scene LargeScene(int points, int links) {
    Scene scene = RandomPointsScene(points, 2026);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, points - 1);
    std::unordered_set<std::uint64_t> used;
    scene.Links.reserve(links - 1);
    while (scene.LastLink() + 1 < links) {
        const int a = pick(random), b = pick(random);
        if (a == b) {
            continue;
        }
        const auto key = static_cast<std::uint64_t>(std::min(a, b)) << 32 |
                         static_cast<std::uint64_t>(std::max(a, b));
        if (used.insert(key).second) {
            AddLink(scene, a, b);
        }
    }
    return scene;
}

void Run(benchmark::State& state, Scene& scene) {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    for (auto _ : state) {
        Draw(scene, pic, grafik);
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
    scene.HotPoint = 0;
    Run(state, scene);
}
BENCHMARK(BM_DrawDefaultSceneHover)->Unit(benchmark::kMicrosecond);

void BM_DrawDefaultSceneLinkMode(benchmark::State& state) {
    Scene scene = DefaultScene();
    scene.EditMode = kLinkMode;
    scene.HotLink = 0;
    scene.SelectedLink = 152;
    Run(state, scene);
}
BENCHMARK(BM_DrawDefaultSceneLinkMode)->Unit(benchmark::kMicrosecond);

void BM_DrawLargeScene(benchmark::State& state) {
    Scene scene = LargeScene(2000, 40000);
    scene.HotPoint = 0;
    Run(state, scene);
}
BENCHMARK(BM_DrawLargeScene)->Unit(benchmark::kMillisecond);

} // namespace
