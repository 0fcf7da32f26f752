// The optimiser's batches: candidates of the walker example played per second on one thread
// and on every thread, the batch spread as the search spreads a generation. Each candidate is
// independent, so the speed-up should approach the number of cores.

#include "optimize/OrderedBatchEvaluator.h"
#include "optimize/TimingProblem.h"
#include "optimize/TimingRun.h"
#include "project/ProjectFile.h"
#include "scene/Startup.h"
#include "sim/TickEngine.h"

#include <benchmark/benchmark.h>

#include <pagmo/problem.hpp>

#include <chrono>
#include <random>
#include <string>

namespace {

// The walker of examples/ after start-up, as the runner plays it.
Scene Walker() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    LoadResult loaded = LoadProjectFile(std::string(BRUSVIT_EXAMPLES_DIR) + "/walker.sv2");
    if (loaded.ok) {
        InstallDesign(scene, std::move(loaded.design));
    }
    return scene;
}

// A generation's worth of random candidates within the bounds.
pagmo::vector_double Batch(const TimingProblem& problem, int candidates) {
    const auto [low, high] = problem.get_bounds();
    std::mt19937_64 random(7);
    pagmo::vector_double batch;
    for (int c = 0; c < candidates; ++c) {
        for (std::size_t v = 0; v < low.size(); ++v) {
            batch.push_back(std::uniform_real_distribution<double>(low[v], high[v])(random));
        }
    }
    return batch;
}

double oneThreadRate = 0;

void BM_EvaluateBatch(benchmark::State& state) {
    const int threads = state.range(0) == 0 ? HardwareThreads() : static_cast<int>(state.range(0));
    TimingRunSettings settings;
    settings.ticks = 512;
    const TimingProblem timing(Walker(), settings);
    if (timing.Muscles().empty()) {
        state.SkipWithError("the walker example has no muscles");
        return;
    }
    const pagmo::problem problem(timing);
    const int candidates = 4 * HardwareThreads();
    const pagmo::vector_double batch = Batch(timing, candidates);
    const OrderedBatchEvaluator evaluate(threads);
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(evaluate(problem, batch));
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const double rate = static_cast<double>(candidates) * static_cast<double>(state.iterations()) /
                        (seconds > 0 ? seconds : 1);
    if (threads == 1) {
        oneThreadRate = rate;
    }
    state.counters["runs/s"] = rate;
    state.counters["threads"] = threads;
    if (oneThreadRate > 0) {
        state.counters["speedup"] = rate / oneThreadRate;
        state.counters["per_core"] = rate / oneThreadRate / threads;
    }
}
BENCHMARK(BM_EvaluateBatch)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
