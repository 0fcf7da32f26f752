// Frame output: what a frame of the scene view costs as a PNG file and as a frame of an animated
// GIF, and how many frames a second the runner's encoder threads write. Scenes: the default
// block (153 links, a few colours in a small part of the view) and a 100 x 100 grid linked within
// 1.5 (39,402 links over most of the view, reds of every strain). The counters give the bytes of
// a frame; times are per frame.

#include "edit/ConnectWithinRadius.h"
#include "encode/FrameEncoder.h"
#include "encode/FramePalette.h"
#include "encode/GifWriter.h"
#include "encode/PngWriter.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/PlayedStateQueue.h"
#include "sim/SimulationRun.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The scene after `ticks` ticks of play, with the start-up parameters.
Scene Played(Scene scene, int ticks) {
    RandomSequence random;
    RunSettings settings;
    settings.StiffnessText = scene.design.LinkStiffness;
    settings.Threads = HardwareThreads();
    SimulationRun run(std::move(scene), random, settings);
    run.PlayTo(ticks);
    return run.scene();
}

Scene MakeScene(int which) {
    if (which == 0) {
        return DefaultScene();
    }
    Scene scene = GridScene(100, 100, 1);
    SoedinTochkiVRadiuse(scene, 1.5f);
    scene.design.LinkStiffness = kDefaults.LinkStiffness;
    scene.settings.Friction = kDefaults.Friction;
    scene.settings.Gravity = kDefaults.Gravity;
    return scene;
}

struct Frame {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

Frame Draw(const Scene& scene) {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    DrawAnimationFrame(scene, pic, grafik, polygonScreen);
    pic.Refresh();
    const std::uint32_t* pixels = pic.ScreenPixels();
    return {{pixels, pixels + static_cast<std::size_t>(pic.PixelWidth()) * pic.PixelHeight()},
            pic.PixelWidth(),
            pic.PixelHeight()};
}

// The frames of two consecutive ticks, settled for 20 ticks so that links are strained.
struct TwoFrames {
    Frame first, second;
    std::string label;
};

TwoFrames MakeFrames(int which) {
    Scene scene = Played(MakeScene(which), 20);
    TwoFrames frames;
    frames.first = Draw(scene);
    TickEngine engine(HardwareThreads());
    engine.Run(scene.sim, TickInputOf(scene, kDefaults.SubStepSetting));
    frames.second = Draw(scene);
    const std::unordered_set<std::uint32_t> colors(frames.first.pixels.begin(),
                                                   frames.first.pixels.end());
    frames.label = std::to_string(scene.design.Links.count()) + " links, " +
                   std::to_string(colors.size()) + " colours";
    return frames;
}

double Fastest(const std::vector<double>& runs) {
    return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

// A folder of its own under the system's temporary one, removed with what was written there.
class BenchFolder {
  public:
    BenchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("brusvit-bench-encode-" + std::to_string(::getpid()))) {
        std::error_code error; // a folder that cannot be made fails the first write
        std::filesystem::create_directories(path_, error);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// One frame to PNG bytes in memory: the palette, libpng and zlib.
void BM_EncodePng(benchmark::State& state) {
    const TwoFrames frames = MakeFrames(static_cast<int>(state.range(0)));
    const Frame& frame = frames.first;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> png =
            EncodePng(frame.pixels.data(), frame.width, frame.height);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(frames.label);
}
BENCHMARK(BM_EncodePng)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

// The palette alone, which PNG and GIF frames both start from.
void BM_IndexPixels(benchmark::State& state) {
    const TwoFrames frames = MakeFrames(static_cast<int>(state.range(0)));
    const Frame& frame = frames.first;
    for (auto _ : state) {
        const IndexedPixels indexed =
            IndexPixels(frame.pixels.data(), frame.width, {0, 0, frame.width, frame.height});
        benchmark::DoNotOptimize(indexed.indices.data());
    }
    state.SetLabel(frames.label);
}
BENCHMARK(BM_IndexPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An animation of one frame, stored whole: opened, the frame, finished and renamed.
void BM_GifFirstFrame(benchmark::State& state) {
    const TwoFrames frames = MakeFrames(static_cast<int>(state.range(0)));
    const Frame& frame = frames.first;
    const BenchFolder folder;
    const std::string path = folder.File("first.gif");
    GifWriter gif;
    for (auto _ : state) {
        if (!gif.Open(path, frame.width, frame.height).ok() ||
            !gif.AddFrame(frame.pixels.data(), 2).ok() || !gif.Finish().ok()) {
            state.SkipWithError("cannot write the animation");
            break;
        }
    }
    std::error_code error;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
    state.SetLabel(frames.label);
}
BENCHMARK(BM_GifFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// A later frame, one tick after the one before: the changed rectangle, its palette and LZW.
// The animation is finished and begun again every 256 frames, outside the time, to measure the
// bytes its frames took.
void BM_GifNextFrame(benchmark::State& state) {
    const TwoFrames frames = MakeFrames(static_cast<int>(state.range(0)));
    const Frame* const sequence[] = {&frames.first, &frames.second};
    const int width = frames.first.width, height = frames.first.height;
    const BenchFolder folder;
    const std::string path = folder.File("next.gif");
    GifWriter gif;
    std::uintmax_t firstBytes = 0, laterBytes = 0;
    std::int64_t laterFrames = 0;
    auto begin = [&] {
        return gif.Open(path, width, height).ok() &&
               gif.AddFrame(sequence[0]->pixels.data(), 2).ok();
    };
    auto end = [&] {
        const int later = gif.FrameCount() - 1;
        if (!gif.Finish().ok()) {
            return false;
        }
        std::error_code error;
        laterBytes += std::filesystem::file_size(path, error) - firstBytes;
        laterFrames += later;
        return true;
    };
    {
        GifWriter one;
        one.Open(path, width, height);
        one.AddFrame(sequence[0]->pixels.data(), 2);
        one.Finish();
        std::error_code error;
        firstBytes = std::filesystem::file_size(path, error);
    }
    bool ok = begin();
    for (auto _ : state) {
        if (!ok) {
            state.SkipWithError("cannot write the animation");
            break;
        }
        if (gif.FrameCount() == 257) {
            state.PauseTiming();
            ok = end() && begin();
            state.ResumeTiming();
        }
        ok = ok && gif.AddFrame(sequence[gif.FrameCount() % 2]->pixels.data(), 2).ok();
    }
    if (ok && gif.FrameCount() > 1) {
        end();
    }
    state.counters["bytes"] =
        laterFrames > 0 ? static_cast<double>(laterBytes) / static_cast<double>(laterFrames) : 0;
    state.SetLabel(frames.label);
}
BENCHMARK(BM_GifNextFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// What the runner does for each printed tick with --frames: the state handed to the queue of
// played states, whose thread draws the scene view and hands it to the encoder threads as a PNG
// file, 64 frames and the wait for the last; s/frame is the pace. The second argument is the
// number of encoder threads.
void BM_RunnerPngFrames(benchmark::State& state) {
    const Scene scene = Played(MakeScene(static_cast<int>(state.range(0))), 20);
    const int threads = static_cast<int>(state.range(1));
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    PolygonPixels polygonScreen;
    const BenchFolder folder;
    constexpr int kFrames = 64;
    for (auto _ : state) {
        FrameEncoder encoder(threads);
        PlayedStateQueue states(2, std::size_t{64} << 20, [&](const Scene& played, int tick) {
            DrawAnimationFrame(played, pic, grafik, polygonScreen);
            pic.Refresh();
            return encoder.Submit(
                pic.ScreenPixels(), pic.PixelWidth(), pic.PixelHeight(),
                {.pngPath = folder.File("frame-" + std::to_string(tick) + ".png")});
        });
        for (int i = 0; i < kFrames; ++i) {
            states.Push(scene, i);
        }
        if (!states.Finish() || !encoder.Finish().ok()) {
            state.SkipWithError("cannot write a frame");
            break;
        }
    }
    state.counters["s/frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}
BENCHMARK(BM_RunnerPngFrames)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", Fastest);

} // namespace
