// The simulation's pace. The window runs 64 ticks a second; at the top speed setting (100) a
// tick is 101 sub-steps and a frame, so a scene of 10,000 links needs about 65 million link
// updates a second on one core to keep up. Scenes: the default block (153 links), a 50 x 50
// grid linked within 1.5 (9,702 links) and a 100 x 100 grid likewise (39,402 links).

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/Phases.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// A scene as Play leaves it, with the start-up parameters, settled for a few ticks so that the
// measured sub-steps see moving points, contacts and strained links.
Scene Playing(Scene scene) {
    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    for (int tick = 0; tick < 20; ++tick) {
        RunTick(scene.sim, TickInputOf(scene, 10));
    }
    return scene;
}

Scene DefaultBlock() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return Playing(std::move(scene));
}

// side x side points 1 apart, each linked to its 8 neighbours (distances 1 and 1.41).
Scene LinkedGrid(int side) {
    Scene scene = GridScene(side, side, 1);
    SoedinTochkiVRadiuse(scene, 1.5f);
    scene.design.LinkStiffness = 1;
    scene.settings.Friction = 2;
    scene.settings.Gravity = 0.0004f;
    return Playing(std::move(scene));
}

Scene MakeScene(int which) {
    switch (which) {
    case 0:
        return DefaultBlock();
    case 1:
        return LinkedGrid(50);
    default:
        return LinkedGrid(100);
    }
}

// The machine is shared; with --benchmark_repetitions the fastest run is the cleanest figure.
double Fastest(const std::vector<double>& runs) {
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

void Label(benchmark::State& state, const Scene& scene) {
    state.SetLabel(std::to_string(scene.design.Points.count()) + " points, " +
                   std::to_string(scene.design.Links.count()) + " links");
}

// A whole tick at the top speed setting, from the same state every time, so that runs compare:
// what a sub-step costs depends a little on the state (a falling grid, with many coordinates
// equal, differs from one resting on the floor).
void BM_TopSpeedTick(benchmark::State& state) {
    const Scene start = MakeScene(static_cast<int>(state.range(0)));
    Scene scene = start;
    for (auto _ : state) {
        state.PauseTiming();
        scene = start;
        state.ResumeTiming();
        RunTick(scene.sim, TickInputOf(scene, 100));
        benchmark::DoNotOptimize(scene.sim.Points.begin());
    }
    const double subSteps = 101.0 * static_cast<double>(state.iterations());
    state.counters["substeps/s"] = benchmark::Counter(subSteps, benchmark::Counter::kIsRate);
    state.counters["links/s"] =
        benchmark::Counter(subSteps * scene.design.Links.count(), benchmark::Counter::kIsRate);
    Label(state, scene);
}
BENCHMARK(BM_TopSpeedTick)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// One phase alone, to see which bounds the sub-step (on a state that drifts, which is fine for
// phases whose cost does not depend on it).
template <void (*Phase)(Scene&)> void BM_Phase(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Phase(scene);
        benchmark::DoNotOptimize(scene.sim.Points.begin());
    }
    Label(state, scene);
}
void Drive(Scene& scene) {
    DriveMuscles(scene.sim);
}
// RelaxLinks alone would add to the goal sums without end; reset them each time, as a sub-step
// does.
void ResetAndRelax(Scene& scene) {
    ResetGoals(scene.sim);
    RelaxLinks(scene.sim);
}
void IntegrateAndReset(Scene& scene) {
    Integrate(scene.sim);
    ResetGoals(scene.sim);
}
void Average(Scene& scene) {
    AverageGoals(scene.sim, scene.settings.Gravity);
}
void Boundaries(Scene& scene) {
    ApplyBoundaries(scene.sim, scene.settings.Friction);
}
BENCHMARK(BM_Phase<Drive>)->Arg(2);
BENCHMARK(BM_Phase<ResetAndRelax>)->Arg(2);
BENCHMARK(BM_Phase<IntegrateAndReset>)->Arg(2);
BENCHMARK(BM_Phase<Average>)->Arg(2);
BENCHMARK(BM_Phase<Boundaries>)->Arg(2);

void BM_Frame(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    for (auto _ : state) {
        DrawAnimationFrame(scene, pic, grafik, polygonScreen);
        pic.Refresh();
        grafik.Refresh();
    }
    Label(state, scene);
}
BENCHMARK(BM_Frame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// A whole tick at the top speed setting plus its frame; keeping up means at most 1/64 s.
void BM_TopSpeedTickWithFrame(benchmark::State& state) {
    const Scene start = MakeScene(static_cast<int>(state.range(0)));
    Scene scene = start;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    for (auto _ : state) {
        state.PauseTiming();
        scene = start;
        state.ResumeTiming();
        RunTick(scene.sim, TickInputOf(scene, 100));
        DrawAnimationFrame(scene, pic, grafik, polygonScreen);
        pic.Refresh();
        grafik.Refresh();
    }
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["needed"] = kTicksPerSecond;
    Label(state, scene);
}
BENCHMARK(BM_TopSpeedTickWithFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

} // namespace
