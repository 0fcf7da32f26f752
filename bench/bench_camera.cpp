// The editor picture of the large scene (2,000 points, 40,000 links across the whole arena)
// zoomed to 4× about the middle of the view, against the same pictures at 1× in the same run:
// each iteration draws the picture at both zooms, one surface each, and the time shown is the
// 4× picture's, with the 1× picture's time and the ratio beside it. The editor's budget is 5 ms
// at every zoom.
//
// Three kinds of redraw: a link selected and unselected in turns (the links change, so the
// surface paints again where they did), the pointer moving from point to point (the links stay,
// and the kept layer is put back), and a pan of a few pixels every picture (everything is
// painted again, as while the view is dragged). The argument is the surfaces' drawing threads:
// 0 chooses by the machine's cores, 1 draws on the calling thread only, which a busy machine
// disturbs least: its counters also give each zoom's time on the processor (cpu_1x_ms,
// cpu_4x_ms), which other programs' load does not lengthen.

#include "scene/SceneBuilders.h"
#include "view/Camera.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

struct Zoomed {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    double seconds = 0;
    double cpuSeconds = 0; // of the calling thread

    static double ThreadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }

    void Draw(const Scene& scene, const Camera& camera) {
        const double cpu = ThreadSeconds();
        const auto begin = std::chrono::steady_clock::now();
        ::Draw(scene, pic, grafik, polygonScreen, camera);
        benchmark::DoNotOptimize(pic.ScreenPixels());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        cpuSeconds += ThreadSeconds() - cpu;
    }
};

void RunAtBothZooms(benchmark::State& state, void (*change)(Scene&, bool), bool pan) {
    Scene scene = RandomLinksScene(2000, 40000, 2026);
    scene.editor.HotPoint = 0;
    const Camera four =
        ZoomedAbout(Camera{}, 4, kSceneViewPixelWidth / 2, kSceneViewPixelHeight / 2);
    Zoomed at1, at4;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        change(scene, second);
        const int dx = pan && second ? 7 : 0;
        at1.Draw(scene, Panned(Camera{}, dx, 0));
        const double before = at4.seconds;
        at4.Draw(scene, Panned(four, dx, 0));
        state.SetIterationTime(at4.seconds - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["at_1x_ms"] = 1e3 * at1.seconds / n;
    state.counters["ratio_to_1x"] = at4.seconds / at1.seconds;
    state.counters["budget_ms"] = 5;
    if (state.range(0) == 1) {
        state.counters["cpu_1x_ms"] = 1e3 * at1.cpuSeconds / n;
        state.counters["cpu_4x_ms"] = 1e3 * at4.cpuSeconds / n;
    }
}

void SelectFirstLink(Scene& scene, bool on) {
    scene.design.Links[0].Selected = on ? kTrue : kFalse;
}
void HoverFirstOrSecondPoint(Scene& scene, bool second) {
    scene.editor.HotPoint = second ? 1 : 0;
}

void BM_DrawLargeSceneAt4x(benchmark::State& state) {
    RunAtBothZooms(state, SelectFirstLink, false);
}
BENCHMARK(BM_DrawLargeSceneAt4x)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawLargeSceneHoverAt4x(benchmark::State& state) {
    RunAtBothZooms(state, HoverFirstOrSecondPoint, false);
}
BENCHMARK(BM_DrawLargeSceneHoverAt4x)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DrawLargeScenePannedAt4x(benchmark::State& state) {
    RunAtBothZooms(state, HoverFirstOrSecondPoint, true);
}
BENCHMARK(BM_DrawLargeScenePannedAt4x)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
