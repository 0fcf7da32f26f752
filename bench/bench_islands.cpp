// The islands' parallel efficiency: a search of K islands on T threads against the same search
// on one thread (the same candidates, so the same work), and that speed-up against the one
// independent searches reach on the same T threads, each thread running a one-island search of
// its own with nothing shared but the read-only design. The ratio `of_independent` is the
// share of what the machine gives that the search gets; it is computed in the same run.
//
// Arguments: islands, threads (0: every thread of the machine). Run on fewer threads with a
// filter, e.g. --benchmark_filter='/(1|4)/iter'. BM_IslandSearchBesideIndependent takes the
// ratio from measurements side by side, for a machine that is not idle.

#include "base/WorkerPool.h"
#include "optimize/TimingOptimizer.h"
#include "project/ProjectFile.h"
#include "scene/Startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

Scene Walker() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    LoadResult loaded = LoadProjectFile(std::string(BRUSVIT_EXAMPLES_DIR) + "/walker.sv2");
    if (loaded.ok()) {
        InstallDesign(scene, std::move(loaded.design));
    }
    return scene;
}

// Each search plays this many runs of the default length.
constexpr std::int64_t kBudget = 2048;

int ThreadsOf(std::int64_t argument) {
    return argument == 0 ? HardwareThreads() : static_cast<int>(argument);
}

TimingSearchOptions Search(int islands, int threads, std::uint32_t seed) {
    TimingSearchOptions options;
    options.budget = kBudget;
    options.islands = islands;
    options.threads = threads;
    options.seed = seed;
    return options;
}

template <typename Work> double Seconds(Work&& work) {
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Runs per second by thread count: independent one-island searches, and each island count's
// search.
std::map<int, double> independentRate;
std::map<std::pair<int, int>, double> searchRate;

// Every thread runs the same one-island search on its own: the same work on each, so what the
// threads lose is what they cost each other.
void BM_IndependentSearches(benchmark::State& state) {
    const int threads = ThreadsOf(state.range(0));
    const Scene walker = Walker();
    double seconds = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> played(static_cast<std::size_t>(threads));
        seconds += Seconds([&] {
            std::vector<std::jthread> team;
            for (int t = 0; t < threads; ++t) {
                team.emplace_back([&, t] {
                    played[static_cast<std::size_t>(t)] =
                        OptimizeTiming(walker, Search(1, 1, 0)).evaluations;
                });
            }
        });
        for (const std::int64_t p : played) {
            runs += p;
        }
    }
    const double rate = static_cast<double>(runs) / (seconds > 0 ? seconds : 1);
    independentRate[threads] = rate;
    state.counters["runs/s"] = rate;
    state.counters["threads"] = threads;
    if (independentRate.count(1) != 0) {
        state.counters["speedup"] = rate / independentRate[1];
    }
}
BENCHMARK(BM_IndependentSearches)->Arg(1)->Arg(4)->Arg(0)->UseRealTime()->Iterations(3);

void BM_IslandSearch(benchmark::State& state) {
    const int islands = static_cast<int>(state.range(0));
    const int threads = ThreadsOf(state.range(1));
    const Scene walker = Walker();
    double seconds = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        seconds += Seconds(
            [&] { runs += OptimizeTiming(walker, Search(islands, threads, 0)).evaluations; });
    }
    const double rate = static_cast<double>(runs) / (seconds > 0 ? seconds : 1);
    searchRate[{islands, threads}] = rate;
    state.counters["runs/s"] = rate;
    state.counters["threads"] = threads;
    state.counters["islands"] = islands;
    const auto one = searchRate.find({islands, 1});
    if (one != searchRate.end() && threads > 1) {
        const double speedup = rate / one->second;
        state.counters["speedup"] = speedup;
        if (independentRate.count(threads) != 0 && independentRate.count(1) != 0) {
            state.counters["of_independent"] =
                speedup / (independentRate[threads] / independentRate[1]);
        }
    }
}
BENCHMARK(BM_IslandSearch)
    ->ArgsProduct({{1, 4, 16, 64}, {1, 4, 0}})
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same ratio from measurements taken side by side: each iteration times, one after another,
// the independent searches on T threads, the island search on T threads, and both on one
// thread, and the ratio is the median of the iterations' own ratios. On a machine that others
// load unevenly this is steadier than the ratio of figures taken minutes apart.
void BM_IslandSearchBesideIndependent(benchmark::State& state) {
    const int islands = static_cast<int>(state.range(0));
    const int threads = ThreadsOf(state.range(1));
    const Scene walker = Walker();
    std::vector<double> ratios;
    for (auto _ : state) {
        const double independent = Seconds([&] {
            std::vector<std::jthread> team;
            for (int t = 0; t < threads; ++t) {
                team.emplace_back([&] { OptimizeTiming(walker, Search(1, 1, 0)); });
            }
        });
        const double search = Seconds([&] { OptimizeTiming(walker, Search(islands, threads, 0)); });
        const double alone = Seconds([&] { OptimizeTiming(walker, Search(1, 1, 0)); });
        const double searchAlone = Seconds([&] { OptimizeTiming(walker, Search(islands, 1, 0)); });
        ratios.push_back((searchAlone / search) / (threads * alone / independent));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["threads"] = threads;
    state.counters["islands"] = islands;
    state.counters["of_independent"] = ratios[ratios.size() / 2];
    state.counters["lowest"] = ratios.front();
    state.counters["highest"] = ratios.back();
}
BENCHMARK(BM_IslandSearchBesideIndependent)
    ->ArgsProduct({{1, 4, 16}, {4, 0}})
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
