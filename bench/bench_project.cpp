// Project-file throughput on a large design: 30,000 points and 200,000 links (about 9.1 MB),
// and what loading, and loading and playing a tick as the runner does, cost in time and memory
// for that file and for the largest one a header may announce (32,768 points and 2^24 links,
// 806 MB).

#include "project/ProjectFile.h"
#include "project/ProjectSlots.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/SimulationRun.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "CountedHeap.h"
#include "RandomFileDesign.h"

namespace {

constexpr int kPoints = 30000;
constexpr int kLinks = 200000;

const Scene& LargeScene() {
    static const Scene scene = [] {
        Scene s;
        s.design = RandomFileDesign<Design>(kPoints, kLinks);
        return s;
    }();
    return scene;
}

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / "brusvit-bench-project.sv2").string();
}

void BM_SerializeProject(benchmark::State& state) {
    const Scene& scene = LargeScene();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto image = SerializeProject(scene);
        bytes = image.size();
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerializeProject)->Unit(benchmark::kMillisecond);

void BM_ParseProject(benchmark::State& state) {
    const auto image = SerializeProject(LargeScene());
    for (auto _ : state) {
        LoadResult loaded = ParseProject(image, "bench.sv2");
        if (!loaded.ok()) {
            state.SkipWithError(loaded.failure->reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.design.Links.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

// Includes the temporary file, fsync and rename of a real save. Real time: the process spends
// most of a save waiting for the disk, which CPU time leaves out.
void BM_SaveProjectFile(benchmark::State& state) {
    const Scene& scene = LargeScene();
    const std::string path = BenchFile();
    for (auto _ : state) {
        const SaveResult saved = SaveProjectFile(path, scene);
        if (!saved.ok()) {
            state.SkipWithError(saved.failure->reason.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(
        state.iterations() * ProjectFileBytes(scene.design.LastPoint(), scene.design.LastLink())));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading from the page cache, parsing and installing into a scene.
void BM_LoadProjectFile(benchmark::State& state) {
    const Scene& scene = LargeScene();
    const std::string path = BenchFile();
    if (!SaveProjectFile(path, scene).ok()) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    Scene target;
    for (auto _ : state) {
        LoadResult loaded = LoadProjectFile(path);
        if (!loaded.ok()) {
            state.SkipWithError(loaded.failure->reason.c_str());
            break;
        }
        InstallDesign(target, std::move(loaded.design));
        benchmark::DoNotOptimize(target.design.Links.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(
        state.iterations() * ProjectFileBytes(scene.design.LastPoint(), scene.design.LastLink())));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadProjectFile)->Unit(benchmark::kMillisecond);

// Writes a file of `points` random points on the arena and `links` random links, a tenth of
// them muscles, a chunk of records at a time, so that not even the largest file is ever whole
// in memory here.
bool WriteRandomProject(const std::string& path, int points, int links) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> column(0, 129), row(0, 99), point(0, points - 1);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto put = [&](std::size_t records, std::size_t slotsEach, auto fill) {
        constexpr std::size_t kPerChunk = 16384;
        std::vector<std::uint8_t> chunk;
        for (std::size_t done = 0; done < records; done += kPerChunk) {
            const std::size_t n = std::min(kPerChunk, records - done);
            chunk.assign(n * slotsEach * kSlotBytes, 0);
            SlotWriter writer(chunk);
            for (std::size_t k = 0; k < n; ++k) {
                fill(writer);
            }
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size()));
        }
    };
    put(1, kHeaderSlots, [&](SlotWriter& w) {
        w.single(static_cast<float>(points - 1));
        w.single(static_cast<float>(links - 1));
        w.single(0.01f);
    });
    put(static_cast<std::size_t>(points), kSlotsPerPoint, [&](SlotWriter& w) {
        w.single(static_cast<float>(column(random)) + 0.5f);
        w.single(static_cast<float>(row(random)) + 0.5f);
    });
    put(static_cast<std::size_t>(links), kSlotsPerLink, [&](SlotWriter& w) {
        w.int16(static_cast<std::int16_t>(point(random)));
        w.int16(static_cast<std::int16_t>(point(random)));
        w.int16(unit(random) < 0.1f ? kTrue : kFalse);
        w.single(unit(random) * 15);
        w.single(unit(random));
        w.single(1);
    });
    return static_cast<bool>(out.flush());
}

// A line of /proc/self/status in kB: VmRSS, the resident memory, or VmHWM, its peak.
std::int64_t StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atoll(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

// Starts the peak of the resident memory afresh from what is resident now.
void ResetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Loading a file from the page cache into a design, freed before the next load. Counters:
// the file's size, the design's arrays, and the load's peak of live heap bytes and of resident
// memory above what was there before, in MB, and the heap peak per byte of design. The resident
// peak counts only pages the process did not hold yet, so it is 0 for a design that fits into
// memory earlier loads freed.
void BM_LoadLargeFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int links = static_cast<int>(state.range(1));
    const std::string path =
        (std::filesystem::temp_directory_path() / "brusvit-bench-large.sv2").string();
    if (!WriteRandomProject(path, points, links)) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    const double design = static_cast<double>(points + 1) * sizeof(ScenePoint) +
                          static_cast<double>(links + 1) * sizeof(SceneLink);
    std::int64_t heapPeak = 0;
    std::int64_t residentPeak = 0;
    for (auto _ : state) {
        const std::int64_t liveBefore = gLiveBytes.load();
        gPeakBytes = liveBefore;
        ResetResidentPeak();
        const std::int64_t residentBefore = StatusKilobytes("VmRSS");
        {
            LoadResult loaded = LoadProjectFile(path);
            if (!loaded.ok()) {
                state.SkipWithError(loaded.failure->reason.c_str());
                break;
            }
            benchmark::DoNotOptimize(loaded.design.Links.count());
            state.PauseTiming();
            heapPeak = std::max(heapPeak, gPeakBytes.load() - liveBefore);
            residentPeak = std::max(residentPeak, StatusKilobytes("VmHWM") - residentBefore);
        }
        state.ResumeTiming();
    }
    constexpr double kMB = 1e6;
    state.counters["file_MB"] = static_cast<double>(ProjectFileBytes(points - 1, links - 1)) / kMB;
    state.counters["design_MB"] = design / kMB;
    state.counters["peak_heap_MB"] = static_cast<double>(heapPeak) / kMB;
    state.counters["peak_rss_MB"] = static_cast<double>(residentPeak) * 1024 / kMB;
    state.counters["heap_per_design"] = static_cast<double>(heapPeak) / design;
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * ProjectFileBytes(points - 1, links - 1)));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadLargeFile)
    ->Args({kPoints, kLinks})
    ->Args({kMaxPoints, kMaxProjectLinks})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Loading a file and playing one tick of it as brusvit-sim FILE --ticks 1 does: the design's
// records handed over to the simulation at Play, the tick engine on every thread. Counters as
// BM_LoadLargeFile's, and the peaks against the file's size.
void BM_PlayLargeFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int links = static_cast<int>(state.range(1));
    const std::string path =
        (std::filesystem::temp_directory_path() / "brusvit-bench-play.sv2").string();
    if (!WriteRandomProject(path, points, links)) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    std::int64_t heapPeak = 0;
    std::int64_t residentPeak = 0;
    for (auto _ : state) {
        const std::int64_t liveBefore = gLiveBytes.load();
        gPeakBytes = liveBefore;
        ResetResidentPeak();
        const std::int64_t residentBefore = StatusKilobytes("VmRSS");
        {
            LoadResult loaded = LoadProjectFile(path);
            if (!loaded.ok()) {
                state.SkipWithError(loaded.failure->reason.c_str());
                break;
            }
            Scene scene;
            RunStartup(scene, StartupParameters{});
            InstallDesign(scene, std::move(loaded.design));
            RandomSequence random;
            RunSettings settings;
            settings.Threads = HardwareThreads();
            settings.Records = DesignRecords::HandedOver;
            SimulationRun run(std::move(scene), random, settings);
            if (!run.PlayTo(1)) {
                state.SkipWithError("the design does not play");
                break;
            }
            state.PauseTiming();
            heapPeak = std::max(heapPeak, gPeakBytes.load() - liveBefore);
            residentPeak = std::max(residentPeak, StatusKilobytes("VmHWM") - residentBefore);
        }
        state.ResumeTiming();
    }
    const double file = static_cast<double>(ProjectFileBytes(points - 1, links - 1));
    constexpr double kMB = 1e6;
    state.counters["file_MB"] = file / kMB;
    state.counters["peak_heap_MB"] = static_cast<double>(heapPeak) / kMB;
    state.counters["peak_rss_MB"] = static_cast<double>(residentPeak) * 1024 / kMB;
    state.counters["heap_per_file"] = static_cast<double>(heapPeak) / file;
    state.counters["rss_per_file"] = static_cast<double>(residentPeak) * 1024 / file;
    std::remove(path.c_str());
}
BENCHMARK(BM_PlayLargeFile)
    ->Args({kPoints, kLinks})
    ->Args({kMaxPoints, kMaxProjectLinks})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
