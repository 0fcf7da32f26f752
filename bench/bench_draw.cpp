// The editor picture is redrawn on every pointer move that changes the hover state, so the
// default scene's redraw has to stay far below a millisecond; the large scene (2,000 points,
// 40,000 links across the whole view, some 14 million pixels of lines) has a budget of 5 ms.
// The animation frame of a 100 x 100 grid linked within 1.5 (39,402 links, 10,000 rings) has to
// leave room for the tick in a 64th of a second: a budget of 4 ms. Each budget is a counter
// beside the measured time.

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "view/AnimationFrame.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>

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

// Pictures of the large scene in turns with two states: `change` sets the second. A change
// that does not reach the links starts from the links the surface kept; one that does paints
// again the tiles of the picture that the changed lines reach, or the whole picture when most
// lines cross them.
void RunLargeScene(benchmark::State& state, void (*change)(Scene&, bool), int drawThreads) {
    Scene scene = RandomLinksScene(2000, 40000, 2026);
    scene.editor.HotPoint = 0;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    pic.SetDrawThreads(drawThreads);
    PolygonPixels polygonScreen;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        change(scene, second);
        Draw(scene, pic, grafik, polygonScreen);
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
}
void SelectFirstLink(Scene& scene, bool on) {
    scene.design.Links[0].Selected = on ? kTrue : kFalse;
}
void HoverFirstOrSecondPoint(Scene& scene, bool second) {
    scene.editor.HotPoint = second ? 1 : 0;
}

void BM_DrawLargeScene(benchmark::State& state) {
    RunLargeScene(state, SelectFirstLink, 0);
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_DrawLargeScene)->Unit(benchmark::kMillisecond);

// The same on one drawing thread, to see what the bands of rows on several threads save.
void BM_DrawLargeSceneOneThread(benchmark::State& state) {
    RunLargeScene(state, SelectFirstLink, 1);
}
BENCHMARK(BM_DrawLargeSceneOneThread)->Unit(benchmark::kMillisecond);

// Every point a little to the right and back: every link changes, and the whole picture is
// painted again.
void MoveEveryPoint(Scene& scene, bool on) {
    for (int k = 0; k <= scene.design.LastPoint(); ++k) {
        scene.design.Points[k].X += on ? 0.25f : -0.25f;
    }
}
void BM_DrawLargeSceneEveryLinkMoved(benchmark::State& state) {
    RunLargeScene(state, MoveEveryPoint, 0);
}
BENCHMARK(BM_DrawLargeSceneEveryLinkMoved)->Unit(benchmark::kMillisecond);

// The pointer moving from point to point: the links stay as they were.
void BM_DrawLargeSceneHover(benchmark::State& state) {
    RunLargeScene(state, HoverFirstOrSecondPoint, 0);
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_DrawLargeSceneHover)->Unit(benchmark::kMillisecond);

// A 100 x 100 grid as it plays: every point a little off its rest position, so that the links
// show their strain colours; the frame as the window draws and shows it.
Scene PlayingGrid() {
    Scene scene = GridScene(100, 100, 1);
    SoedinTochkiVRadiuse(scene, 1.5f);
    scene.design.LinkStiffness = 1;
    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    int k = 0;
    for (ScenePoint& p : scene.sim.Points) {
        p.GoalX = static_cast<float>(p.X + 0.004 * std::sin(k * 0.7));
        p.GoalY = static_cast<float>(p.Y + 0.004 * std::cos(k * 1.3));
        ++k;
    }
    return scene;
}

void BM_FrameLargeGrid(benchmark::State& state) {
    const Scene scene = PlayingGrid();
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    for (auto _ : state) {
        DrawAnimationFrame(scene, pic, grafik, polygonScreen);
        pic.Refresh();
        grafik.Refresh();
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
    state.counters["budget_ms"] = 4;
    state.counters["links"] = scene.sim.Links.count();
}
BENCHMARK(BM_FrameLargeGrid)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The editor picture of a 100 x 100 grid linked within 1.5 (39,402 short links), one link's
// selection changing between pictures: the links the surface kept differ in one band.
void BM_DrawGridSelectingALink(benchmark::State& state) {
    Scene scene = GridScene(100, 100, 1);
    SoedinTochkiVRadiuse(scene, 1.5f);
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        scene.design.Links[20000].Selected = second ? kTrue : kFalse;
        Draw(scene, pic, grafik, polygonScreen);
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_DrawGridSelectingALink)->Unit(benchmark::kMillisecond);

} // namespace
