// The optimiser's batches: candidates of the walker example played per second on one thread
// and on every thread, the batch spread as the search spreads a generation. Each candidate is
// independent, so the speed-up is bounded by two things measured here beside it:
// - the machine: every thread playing a batch of its own, nothing shared, is the most that
//   all cores give at once (a virtual machine's cores slow each other down);
// - the batch: a generation cannot finish before its longest run, and a few candidates that
//   walk the whole run beside many that reach a wall early leave threads idle at its end.
// Batches of the search's own size (16) and of 16 candidates per thread show both.

#include "optimize/OrderedBatchEvaluator.h"
#include "optimize/TimingOptimizer.h"
#include "optimize/TimingProblem.h"
#include "optimize/TimingRun.h"
#include "project/ProjectFile.h"
#include "scene/Startup.h"
#include "sim/TickEngine.h"

#include <benchmark/benchmark.h>

#include <pagmo/problem.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The walker of examples/ after start-up, as the runner plays it.
Scene Walker() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    LoadResult loaded = LoadProjectFile(std::string(BRUSVIT_EXAMPLES_DIR) + "/walker.sv2");
    if (loaded.ok()) {
        InstallDesign(scene, std::move(loaded.design));
    }
    return scene;
}

TimingRunSettings Settings() {
    TimingRunSettings settings;
    settings.ticks = kDefaults.OptimizeTicks;
    return settings;
}

// A batch of random candidates within the bounds.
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

int ThreadsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? HardwareThreads() : static_cast<int>(state.range(0));
}
// range(1): candidates in a batch, or 0 for 16 per thread of the machine.
int CandidatesOf(const benchmark::State& state) {
    return state.range(1) == 0 ? 16 * HardwareThreads() : static_cast<int>(state.range(1));
}

// Runs per second on one thread, per batch size (-1: the whole search), for the ratios.
std::map<int, double> oneThreadRate;
// Runs per second of the machine with every thread on a batch of its own.
double machineRate = 0;

void Report(benchmark::State& state, int threads, int candidates, double rate) {
    if (threads == 1) {
        oneThreadRate[candidates] = rate;
    }
    state.counters["runs/s"] = rate;
    state.counters["threads"] = threads;
    if (candidates > 0) {
        state.counters["batch"] = candidates;
    }
    const double one = oneThreadRate[candidates];
    if (one > 0) {
        state.counters["speedup"] = rate / one;
        state.counters["per_core"] = rate / one / threads;
    }
    if (machineRate > 0 && threads == HardwareThreads()) {
        state.counters["of_machine"] = rate / machineRate;
    }
}

// Every thread plays the same batch on its own, with nothing shared but the read-only design.
void BM_IndependentBatches(benchmark::State& state) {
    const int threads = ThreadsOf(state);
    const TimingProblem timing(Walker(), Settings());
    const pagmo::problem problem(timing);
    const int candidates = 16 * HardwareThreads(); // the large batch below
    const pagmo::vector_double batch = Batch(timing, candidates);
    const OrderedBatchEvaluator alone(1);
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::jthread> team;
        for (int t = 0; t < threads; ++t) {
            team.emplace_back([&] { benchmark::DoNotOptimize(alone(problem, batch)); });
        }
        team.clear();
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const double rate = static_cast<double>(candidates) * threads *
                        static_cast<double>(state.iterations()) / (seconds > 0 ? seconds : 1);
    if (threads == HardwareThreads()) {
        machineRate = rate;
    }
    state.counters["runs/s"] = rate;
    state.counters["threads"] = threads;
}
BENCHMARK(BM_IndependentBatches)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EvaluateBatch(benchmark::State& state) {
    const int threads = ThreadsOf(state);
    const int candidates = CandidatesOf(state);
    const TimingProblem timing(Walker(), Settings());
    if (timing.Muscles().empty()) {
        state.SkipWithError("the walker example has no muscles");
        return;
    }
    const pagmo::problem problem(timing);
    const pagmo::vector_double batch = Batch(timing, candidates);
    const OrderedBatchEvaluator evaluate(threads);
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(evaluate(problem, batch));
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    Report(state, threads, candidates,
           static_cast<double>(candidates) * static_cast<double>(state.iterations()) /
               (seconds > 0 ? seconds : 1));
}
BENCHMARK(BM_EvaluateBatch)
    ->ArgsProduct({{1, 0}, {kDefaultPopulation, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A whole search as the runner makes it by default (kDefaults.OptimizeBudget runs of
// kDefaults.OptimizeTicks ticks), generations of the default population, the first
// population's design included.
void BM_Search(benchmark::State& state) {
    const int threads = ThreadsOf(state);
    const Scene walker = Walker();
    TimingSearchOptions options;
    options.run = Settings();
    options.budget = kDefaults.OptimizeBudget;
    options.seed = 1;
    options.threads = threads;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(OptimizeTiming(walker, options));
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    Report(state, threads, -1,
           static_cast<double>(options.budget) * static_cast<double>(state.iterations()) /
               (seconds > 0 ? seconds : 1));
}
BENCHMARK(BM_Search)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
