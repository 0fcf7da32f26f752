// The simulation's pace. The window runs 64 ticks a second; at the top speed setting (100) a
// tick is 101 sub-steps and a frame, so a scene of 10,000 links needs about 65 million link
// updates a second to keep up. Scenes: the default block (153 links), a 50 x 50 grid linked
// within 1.5 (9,702 links), a 100 x 100 grid likewise (39,402 links) and, for the runs with
// frames, a 180 x 180 grid (128,522 links, near what all threads keep up with). The window's
// tick runs on a TickEngine with every thread of the machine, so the benchmarks that run it
// count real time; the fast tick against the plain one is bench_tick's.

#include "edit/ConnectWithinRadius.h"
#include "encode/FrameEncoder.h"
#include "encode/PngWriter.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/Phases.h"
#include "sim/PlayedStateQueue.h"
#include "sim/SimulationRun.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A scene as Play leaves it, with the start-up parameters, settled for a few ticks so that the
// measured sub-steps see moving points, contacts and strained links.
Scene Playing(Scene scene) {
    RandomSequence random;
    RunSettings settings;
    settings.StiffnessText = scene.design.LinkStiffness;
    settings.Threads = HardwareThreads();
    SimulationRun run(std::move(scene), random, settings);
    run.PlayTo(20);
    return run.scene();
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
    scene.design.LinkStiffness = kDefaults.LinkStiffness;
    scene.settings.Friction = kDefaults.Friction;
    scene.settings.Gravity = kDefaults.Gravity;
    return Playing(std::move(scene));
}

Scene MakeScene(int which) {
    switch (which) {
    case 0:
        return DefaultBlock();
    case 1:
        return LinkedGrid(50);
    case 2:
        return LinkedGrid(100);
    default:
        return LinkedGrid(180);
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
    TickEngine engine(HardwareThreads());
    for (auto _ : state) {
        state.PauseTiming();
        scene = start;
        state.ResumeTiming();
        engine.Run(scene.sim, TickInputOf(scene, 100));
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
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// One phase alone, to see which bounds the sub-step (on a state that drifts, which is fine for
// phases whose cost does not depend on it: a phase that consumes its input runs in
// BM_PhaseOnSavedInput).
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
BENCHMARK(BM_Phase<Boundaries>)->Arg(2);

// A phase that consumes its input, every time on the same points: AverageGoals divides the goal
// sums by their count, so run again on its own output it would divide the means, and after a
// few hundred runs it would average points sunk to zero. The input is the points as the links
// leave them in a sub-step (muscles driven, points integrated, goals summed); before every run
// they are copied back into place, outside the time the run counts.
template <void (*Phase)(Scene&)> void BM_PhaseOnSavedInput(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    DriveMuscles(scene.sim);
    Integrate(scene.sim);
    ResetAndRelax(scene);
    const std::vector<ScenePoint> input(scene.sim.Points.begin(), scene.sim.Points.end());
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), scene.sim.Points.begin());
        const auto begin = std::chrono::steady_clock::now();
        Phase(scene);
        benchmark::DoNotOptimize(scene.sim.Points.begin());
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    Label(state, scene);
}
BENCHMARK(BM_PhaseOnSavedInput<Average>)->Arg(2)->UseManualTime();

// The frame the window shows after every tick: both surfaces drawn and refreshed.
void WindowFrame(const Scene& scene, RasterSurface& pic, RasterSurface& grafik,
                 PolygonPixels& polygonScreen) {
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
    pic.Refresh();
    grafik.Refresh();
}

// A folder of its own under the system's temporary one for the frames a benchmark writes,
// removed with them.
class FrameFolder {
  public:
    FrameFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("brusvit-bench-frames-" + std::to_string(::getpid()))) {
        std::error_code error; // a folder that cannot be made fails the first write
        std::filesystem::create_directories(path_, error);
    }
    ~FrameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FrameFolder(const FrameFolder&) = delete;
    FrameFolder& operator=(const FrameFolder&) = delete;

    // The runner names its frames by tick; the benchmark writes over one file.
    std::string FramePath() const { return File("frame-000001.png"); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// What brusvit-sim --frames does for every printed tick: the scene view drawn and refreshed
// (the runner keeps no muscle panel picture), then written as a PNG file under a temporary name
// and renamed. Returns false, with the reason in `message`, when the file cannot be written.
bool RunnerFrame(const Scene& scene, RasterSurface& pic, RasterSurface& grafik,
                 PolygonPixels& polygonScreen, const std::string& path, std::string& message) {
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
    pic.Refresh();
    const PngWriteResult written =
        WritePngFile(path, pic.ScreenPixels(), pic.PixelWidth(), pic.PixelHeight());
    if (!written) {
        message = written.failure->reason;
    }
    return written.ok();
}

void BM_WindowFrame(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    for (auto _ : state) {
        WindowFrame(scene, pic, grafik, polygonScreen);
    }
    Label(state, scene);
}
BENCHMARK(BM_WindowFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// Real time, what the runner waits for: the kernel's work on the file and any wait for the disk
// included.
void BM_RunnerFrame(benchmark::State& state) {
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    const FrameFolder folder;
    const std::string path = folder.FramePath();
    std::string message;
    for (auto _ : state) {
        if (!RunnerFrame(scene, pic, grafik, polygonScreen, path, message)) {
            state.SkipWithError(message.c_str());
            break;
        }
    }
    Label(state, scene);
}
BENCHMARK(BM_RunnerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// A whole tick at the top speed setting plus the window's frame; keeping up means at most 1/64 s.
void BM_TopSpeedTickWithWindowFrame(benchmark::State& state) {
    const Scene start = MakeScene(static_cast<int>(state.range(0)));
    Scene scene = start;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    TickEngine engine(HardwareThreads());
    for (auto _ : state) {
        state.PauseTiming();
        scene = start;
        state.ResumeTiming();
        engine.Run(scene.sim, TickInputOf(scene, 100));
        WindowFrame(scene, pic, grafik, polygonScreen);
    }
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["needed"] = kTicksPerSecond;
    Label(state, scene);
}
BENCHMARK(BM_TopSpeedTickWithWindowFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// A tick at the top speed setting plus the runner's PNG frame: brusvit-sim --speed 100
// --frames DIR, a frame for every tick (without the CSV lines it prints too).
void BM_TopSpeedTickWithRunnerFrame(benchmark::State& state) {
    const Scene start = MakeScene(static_cast<int>(state.range(0)));
    Scene scene = start;
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    const FrameFolder folder;
    const std::string path = folder.FramePath();
    std::string message;
    TickEngine engine(HardwareThreads());
    for (auto _ : state) {
        state.PauseTiming();
        scene = start;
        state.ResumeTiming();
        engine.Run(scene.sim, TickInputOf(scene, 100));
        if (!RunnerFrame(scene, pic, grafik, polygonScreen, path, message)) {
            state.SkipWithError(message.c_str());
            break;
        }
    }
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Label(state, scene);
}
BENCHMARK(BM_TopSpeedTickWithRunnerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// What brusvit-sim --frames does with the printed states: each frame drawn, then encoded as a
// PNG file by the encoder's threads. `beside` draws on a thread of its own from a queue of the
// played states (the runner now); otherwise the tick's thread draws (the runner before).
class RunnerFrames {
  public:
    RunnerFrames(const FrameFolder& folder, bool beside)
        : folder_(folder), encoder_(std::clamp(HardwareThreads() / 2, 1, 4)) {
        if (beside) {
            states_.emplace(2, std::size_t{64} << 20,
                            [this](const Scene& state, int tick) { return Draw(state, tick); });
        }
    }
    bool Write(const Scene& scene, int tick) {
        return states_ ? states_->Push(scene, tick) : Draw(scene, tick);
    }
    bool Finish() {
        const bool drawn = !states_ || states_->Finish();
        return encoder_.Finish().ok() && drawn;
    }

  private:
    bool Draw(const Scene& scene, int tick) {
        DrawAnimationFrame(scene, pic_, grafik_, polygonScreen_);
        pic_.Refresh();
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", tick % 64);
        return encoder_.Submit(pic_.ScreenPixels(), pic_.PixelWidth(), pic_.PixelHeight(),
                               {.pngPath = folder_.File(name)});
    }

    const FrameFolder& folder_;
    RasterSurface pic_ = MakeSceneViewSurface();
    RasterSurface grafik_ = MakeMusclePanelSurface();
    PolygonPixels polygonScreen_;
    FrameEncoder encoder_;
    std::optional<PlayedStateQueue> states_; // destroyed first: its thread draws on the above
};

// The real-time capacity at all threads with and without the runner's PNG frame on every
// tick: runs of 64 ticks at the top speed setting from the same state, without frames, with
// frames drawn on the tick's thread and with frames drawn beside it, in turns so that all three
// see the same machine, the last frame's file written included. Counters: the ticks a second of
// each, and each with frames against the one without; the links a run keeps up with in real
// time follow the same ratio; handing_over is the share of the run drawn beside that the tick's
// thread spent handing its states over.
void BM_TopSpeedRunFrames(benchmark::State& state) {
    const Scene start = MakeScene(static_cast<int>(state.range(0)));
    const FrameFolder folder;
    TickEngine engine(HardwareThreads());
    constexpr int kTicks = 64;
    double seconds[3] = {0, 0, 0}; // no frames, drawn on the tick's thread, drawn beside
    double handOverSeconds = 0;    // drawn beside: copying a state, or waiting for a free slot
    Scene scene = start;
    for (auto _ : state) {
        double total = 0;
        for (int mode = 0; mode < 3; ++mode) {
            scene = start;
            std::optional<RunnerFrames> frames;
            if (mode > 0) {
                frames.emplace(folder, mode == 2);
            }
            const auto begin = std::chrono::steady_clock::now();
            bool written = true;
            for (int tick = 1; tick <= kTicks && written; ++tick) {
                engine.Run(scene.sim, TickInputOf(scene, 100));
                const auto handing = std::chrono::steady_clock::now();
                written = !frames || frames->Write(scene, tick);
                if (mode == 2) {
                    handOverSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - handing)
                            .count();
                }
            }
            if (frames && !frames->Finish()) {
                written = false;
            }
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (!written) {
                state.SkipWithError("cannot write a frame");
                return;
            }
            seconds[mode] += elapsed;
            total += elapsed;
        }
        state.SetIterationTime(total);
    }
    const double runs = static_cast<double>(state.iterations()) * kTicks;
    state.counters["ticks/s"] = runs / seconds[0];
    state.counters["ticks/s_drawn_on_tick"] = runs / seconds[1];
    state.counters["ticks/s_drawn_beside"] = runs / seconds[2];
    state.counters["on_tick/none"] = seconds[0] / seconds[1];
    state.counters["beside/none"] = seconds[0] / seconds[2];
    state.counters["handing_over"] = handOverSeconds / seconds[2];
    Label(state, scene);
}
BENCHMARK(BM_TopSpeedRunFrames)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace
