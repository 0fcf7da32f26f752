#include "edit/ConnectWithinRadius.h"
#include "edit/Pointer.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <benchmark/benchmark.h>

namespace {

// A Shift-click on a point: toggle its selection, SelectLine, compaction.
void SelectionClick(benchmark::State& state, Scene scene) {
    PointerMoved(scene, scene.design.Points[0].X, scene.design.Points[0].Y);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PointerPressed(scene, kLeftButton, kShiftModifier));
    }
}

// Two clicks per iteration: a new point on an empty cell (opening a chain, which a
// double-click ends), then a right click deleting it with compaction of the whole scene.
void AddThenDeleteClicks(benchmark::State& state, Scene scene) {
    for (auto _ : state) {
        PointerMoved(scene, 200.2f, 200.2f);
        PointerPressed(scene, kLeftButton, 0);
        PointerDoubleClicked(scene);
        PointerMoved(scene, 200.2f, 200.2f);
        benchmark::DoNotOptimize(PointerPressed(scene, kRightButton, 0));
    }
    state.SetItemsProcessed(2 * state.iterations());
}

void BM_SelectionClick_Default(benchmark::State& state) {
    SelectionClick(state, DefaultScene());
}
void BM_SelectionClick_2kPoints40kLinks(benchmark::State& state) {
    SelectionClick(state, RandomLinksScene(2000, 40000, 2026));
}
void BM_AddThenDelete_Default(benchmark::State& state) {
    AddThenDeleteClicks(state, DefaultScene());
}
void BM_AddThenDelete_2kPoints40kLinks(benchmark::State& state) {
    AddThenDeleteClicks(state, RandomLinksScene(2000, 40000, 2026));
}

void BM_ConnectWithinRadius_30kPoints(benchmark::State& state) {
    Scene scene = RandomPointsScene(30000, 3, PointPlacement::Anywhere);
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SoedinTochkiVRadiuse(scene, radius));
    }
    state.counters["links"] = scene.design.LastLink() + 1;
}

} // namespace

BENCHMARK(BM_SelectionClick_Default);
BENCHMARK(BM_SelectionClick_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddThenDelete_Default);
BENCHMARK(BM_AddThenDelete_2kPoints40kLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConnectWithinRadius_30kPoints)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);
