// Project-file throughput on a large design: 30,000 points and 200,000 links (about 9.1 MB).

#include "project/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kPoints = 30000;
constexpr int kLinks = 200000;

const Scene& LargeScene() {
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> column(0, 129), row(0, 99), point(0, kPoints - 1);
        std::uniform_real_distribution<float> unit(0, 1);
        s.design.Points.rebuild(kPoints - 1);
        for (ScenePoint& p : s.design.Points) {
            p.X = static_cast<float>(column(random)) + 0.5f;
            p.Y = static_cast<float>(row(random)) + 0.5f;
            p.Alive = kTrue;
        }
        s.design.Links.rebuild(kLinks - 1);
        for (SceneLink& link : s.design.Links) {
            link.P1 = static_cast<std::int16_t>(point(random));
            link.P2 = static_cast<std::int16_t>(point(random));
            link.IsMuscle = unit(random) < 0.1f ? kTrue : kFalse;
            link.MusclePhase = unit(random) * 6.28f;
            link.MuscleBias = unit(random);
            link.Stiffness = 1;
            link.Alive = kTrue;
        }
        s.design.MuscleRate = 0.01f;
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
        if (!loaded.ok) {
            state.SkipWithError(loaded.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.design.Links.count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

// Includes the temporary file, fsync and rename of a real save.
void BM_SaveProjectFile(benchmark::State& state) {
    const Scene& scene = LargeScene();
    const std::string path = BenchFile();
    for (auto _ : state) {
        const SaveResult saved = SaveProjectFile(path, scene);
        if (!saved.ok) {
            state.SkipWithError(saved.message.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(
        state.iterations() * ProjectFileBytes(scene.design.LastPoint(), scene.design.LastLink())));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond);

// Reading from the page cache, parsing and installing into a scene.
void BM_LoadProjectFile(benchmark::State& state) {
    const Scene& scene = LargeScene();
    const std::string path = BenchFile();
    if (!SaveProjectFile(path, scene).ok) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    Scene target;
    for (auto _ : state) {
        LoadResult loaded = LoadProjectFile(path);
        if (!loaded.ok) {
            state.SkipWithError(loaded.message.c_str());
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

} // namespace
