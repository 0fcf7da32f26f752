// The JSON form's throughput on the large design of bench_project (30,000 points and 200,000
// links), beside the .sv2 reader on the same design in the same run, and what loading a JSON
// file costs in time and heap for that design and for the largest one the reader accepts
// (32,768 points and 2^24 links, about 1.2 GB of text).

#include "project/DesignFile.h"
#include "project/DesignJson.h"
#include "project/ProjectFile.h"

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

#include "CountedHeap.h"
#include "RandomFileDesign.h"

namespace {

// The file benchmarks' random design, with the panel's default settings.
JsonDesign RandomDesign(int points, int links) {
    JsonDesign json;
    json.design = RandomFileDesign<ProjectDesign>(points, links);
    json.settings = {2.0f, 1.0f, 0.0004f, 10};
    return json;
}

const JsonDesign& LargeDesign() {
    static const JsonDesign design = RandomDesign(30000, 200000);
    return design;
}

void BM_WriteDesignJson(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const JsonText text = WriteDesignJson(LargeDesign());
        bytes = text.text.size();
        benchmark::DoNotOptimize(text.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteDesignJson)->Unit(benchmark::kMillisecond);

void BM_ParseDesignJson(benchmark::State& state) {
    const std::string text = WriteDesignJson(LargeDesign()).text;
    for (auto _ : state) {
        const JsonLoadResult loaded = ParseDesignJson(text, "bench.json");
        if (!loaded.ok()) {
            state.SkipWithError(loaded.failure->reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.design.Links.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDesignJson)->Unit(benchmark::kMillisecond);

// The reference: the same design read from its .sv2 image.
void BM_ParseProjectReference(benchmark::State& state) {
    Scene scene;
    scene.design.Points = LargeDesign().design.Points;
    scene.design.Links = LargeDesign().design.Links;
    const auto image = SerializeProject(scene);
    for (auto _ : state) {
        const LoadResult loaded = ParseProject(image, "bench.sv2");
        benchmark::DoNotOptimize(loaded.design.Links.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ParseProjectReference)->Unit(benchmark::kMillisecond);

// Loading a JSON file from the page cache into a design, freed before the next load. Counters:
// the file's size, the design's arrays, and the load's peak of live heap bytes in MB and per
// byte of design.
void BM_LoadDesignJsonFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int links = static_cast<int>(state.range(1));
    const std::string path =
        (std::filesystem::temp_directory_path() / "brusvit-bench-design.json").string();
    std::uint64_t fileBytes = 0;
    {
        const std::string text = WriteDesignJson(RandomDesign(points, links)).text;
        fileBytes = text.size();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    const double design = static_cast<double>(points + 1) * sizeof(ScenePoint) +
                          static_cast<double>(links + 1) * sizeof(SceneLink);
    std::int64_t heapPeak = 0;
    for (auto _ : state) {
        const std::int64_t liveBefore = gLiveBytes.load();
        gPeakBytes = liveBefore;
        {
            const JsonLoadResult loaded = LoadDesignFile(path);
            if (!loaded.ok()) {
                state.SkipWithError(loaded.failure->reason.c_str());
                break;
            }
            benchmark::DoNotOptimize(loaded.design.Links.count());
            state.PauseTiming();
            heapPeak = std::max(heapPeak, gPeakBytes.load() - liveBefore);
        }
        state.ResumeTiming();
    }
    constexpr double kMB = 1e6;
    state.counters["file_MB"] = static_cast<double>(fileBytes) / kMB;
    state.counters["design_MB"] = design / kMB;
    state.counters["peak_heap_MB"] = static_cast<double>(heapPeak) / kMB;
    state.counters["heap_per_design"] = static_cast<double>(heapPeak) / design;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadDesignJsonFile)
    ->Args({30000, 200000})
    ->Args({kMaxPoints, kMaxProjectLinks})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
