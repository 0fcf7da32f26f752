// The fast tick (TickEngine) against the plain loop of the phases (RunTickReference) in one run,
// at the top speed setting: 101 sub-steps a tick, 64 ticks a second.
//
// Every scene runs its reference first; its rate stays in a static, so each TickEngine run
// reports "vs_reference", its rate over the reference's from the same process and the same state
// of the machine. With --benchmark_filter leaving the reference out, that counter is missing.
//
// The time column is that of kTicksPerIteration ticks. Counters: "ticks/s", "updates/s" link
// updates per real second (links x sub-steps / s), "capacity" the links a scene may have and
// still keep up with 64 ticks a second (updates/s / (64 x 101)), "threads" the most threads the
// engine may use on the scene (it keeps a scene on fewer when each would get under
// TickEngine::kLinksPerThread links, and the window's adaptive engine runs a tick on one thread
// when recent ticks found that faster).
//
// State: every scene is played from Play for 20 ticks at setting 10, so it moves, strains its
// links and reaches the floor. Every iteration plays kTicksPerIteration ticks (an eighth of a
// second of the animation) from that state, copied into place outside the timing. A scene left
// running would come to rest on the floor, and a run of many iterations would measure another
// mechanism than a run of few. Both ticks give the same bits, so the reference and the engine
// run the very same states.
//
// The loaded-machine runs put HardwareThreads() threads of pure arithmetic on the cores for the
// whole benchmark, the way a build or another simulation would: a pool whose members wait for
// each other at every sub-step suffers when the system deschedules one of them.

#include "edit/ConnectWithinRadius.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"
#include "sim/Tick.h"
#include "sim/TickEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTopSpeedSetting = 100;
constexpr int kTicksPerIteration = 8;

using Clock = std::chrono::steady_clock;

// A scene as Play leaves it, played on for 20 ticks at the default setting.
Scene Settled(Scene scene) {
    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    for (int tick = 0; tick < 20; ++tick) {
        RunTickReference(scene.sim, TickInputOf(scene, kDefaults.SubStepSetting));
    }
    return scene;
}

// The panel's start-up parameters, which the builders leave at zero.
Scene WithStartupParameters(Scene scene) {
    const StartupParameters parameters;
    scene.design.LinkStiffness = parameters.LinkStiffness;
    scene.settings.Friction = parameters.Friction;
    scene.settings.Gravity = parameters.Gravity;
    return scene;
}

Scene DefaultBlock() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return Settled(std::move(scene));
}

// side x side points `spacing` apart, each linked to its 8 neighbours: the radius takes the
// diagonal (1.41 spacings) and not the next point but one (2 spacings).
Scene LinkedGrid(int side, float spacing) {
    Scene scene = GridScene(side, side, spacing);
    SoedinTochkiVRadiuse(scene, 1.5f * spacing);
    return Settled(WithStartupParameters(std::move(scene)));
}

// Points anywhere in the view, each linked to the 15 or so others within 6 units: no order in
// memory follows the links, so the point pass reads its proposals from all over.
Scene LinkedRandomPoints() {
    Scene scene = RandomPointsScene(2000, 17, PointPlacement::Anywhere);
    SoedinTochkiVRadiuse(scene, 6);
    return Settled(WithStartupParameters(std::move(scene)));
}

struct TickScene {
    const char* name;
    Scene (*build)();
};

// A 160 x 160 grid 1 unit apart would reach 60 units beyond the floor and the right wall, and the
// arena would crush it at the first sub-step; 0.6 apart it fits, with the same links.
const std::array<TickScene, 4> kScenes = {{
    {"default_block", DefaultBlock},
    {"grid_100x100", [] { return LinkedGrid(100, 1); }},
    {"random_2000", LinkedRandomPoints},
    {"grid_160x160", [] { return LinkedGrid(160, 0.6f); }},
}};
constexpr int kLoadedScene = 1;

// Each scene is built once per process: connecting and settling the large grid takes a while.
const Scene& StartOf(int scene) {
    static std::array<std::optional<Scene>, kScenes.size()> built;
    std::optional<Scene>& start = built[static_cast<std::size_t>(scene)];
    if (!start) {
        start = kScenes[static_cast<std::size_t>(scene)].build();
    }
    return *start;
}

// The rates of the last runs, which the framework reports: the reference per scene, and 1
// thread on the loaded machine.
std::array<double, kScenes.size()> gReferenceRate{};
double gLoadedOneThreadRate = 0;

// Plays kTicksPerIteration ticks from `start` per iteration and returns the link updates per
// second of the time spent in ticks. One tick runs before the timing: it builds the engine's
// adjacency, starts its workers and brings the state into the caches.
template <typename Tick> double TickRate(benchmark::State& state, const Scene& start, Tick&& tick) {
    SimulationState sim = start.sim;
    const TickInput input = TickInputOf(start, kTopSpeedSetting);
    tick(sim, input);
    Clock::duration ticking{};
    for (auto _ : state) {
        state.PauseTiming();
        sim = start.sim;
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        for (int t = 0; t < kTicksPerIteration; ++t) {
            tick(sim, input);
        }
        ticking += Clock::now() - begin;
        benchmark::DoNotOptimize(sim.Points.begin());
    }
    const double updates = static_cast<double>(state.iterations()) * kTicksPerIteration *
                           start.sim.Links.count() * SubStepsPerTick(kTopSpeedSetting);
    const double seconds = std::chrono::duration<double>(ticking).count();
    return seconds > 0 ? updates / seconds : 0;
}

void Report(benchmark::State& state, int scene, int threads, double rate) {
    const Scene& start = StartOf(scene);
    state.counters["links"] = start.sim.Links.count();
    state.counters["threads"] = threads;
    state.counters["updates/s"] = rate;
    state.counters["ticks/s"] =
        rate / (start.sim.Links.count() * SubStepsPerTick(kTopSpeedSetting));
    state.counters["capacity"] = rate / (kTicksPerSecond * SubStepsPerTick(kTopSpeedSetting));
    state.SetLabel(std::to_string(start.sim.Points.count()) + " points");
}

void CompareWithReference(benchmark::State& state, int scene, double rate) {
    const double reference = gReferenceRate[static_cast<std::size_t>(scene)];
    if (reference > 0) {
        state.counters["vs_reference"] = rate / reference;
    }
}

void ReferenceTick(benchmark::State& state, int scene) {
    const double rate = TickRate(state, StartOf(scene), RunTickReference);
    gReferenceRate[static_cast<std::size_t>(scene)] = rate;
    Report(state, scene, 1, rate);
}

void EngineTick(benchmark::State& state, int scene, int threads) {
    const Scene& start = StartOf(scene);
    TickEngine engine(threads);
    const double rate = TickRate(state, start, [&](SimulationState& sim, const TickInput& input) {
        engine.Run(sim, input);
    });
    Report(state, scene, engine.ThreadsFor(start.sim.Links.count()), rate);
    CompareWithReference(state, scene, rate);
}

// The reference and the engine in turns, a tick of each from the same start: whatever else the
// machine does slows both alike, so their ratio holds still where the ratio of two runs one
// after the other moves with the load. On several threads each engine tick also wakes a team
// that slept through the reference's tick, as the window's team sleeps between frames.
void PairedTick(benchmark::State& state, int scene, int threads) {
    const Scene& start = StartOf(scene);
    const TickInput input = TickInputOf(start, kTopSpeedSetting);
    TickEngine engine(threads);
    SimulationState plain = start.sim;
    SimulationState fast = start.sim;
    RunTickReference(plain, input);
    engine.Run(fast, input);
    Clock::duration plainTime{}, fastTime{};
    for (auto _ : state) {
        state.PauseTiming();
        plain = start.sim;
        fast = start.sim;
        state.ResumeTiming();
        for (int t = 0; t < kTicksPerIteration; ++t) {
            const Clock::time_point begin = Clock::now();
            RunTickReference(plain, input);
            const Clock::time_point middle = Clock::now();
            engine.Run(fast, input);
            fastTime += Clock::now() - middle;
            plainTime += middle - begin;
        }
        benchmark::DoNotOptimize(plain.Points.begin());
        benchmark::DoNotOptimize(fast.Points.begin());
    }
    const double updates = static_cast<double>(state.iterations()) * kTicksPerIteration *
                           start.sim.Links.count() * SubStepsPerTick(kTopSpeedSetting);
    const double fastSeconds = std::chrono::duration<double>(fastTime).count();
    const double plainSeconds = std::chrono::duration<double>(plainTime).count();
    Report(state, scene, engine.ThreadsFor(start.sim.Links.count()),
           fastSeconds > 0 ? updates / fastSeconds : 0);
    if (fastSeconds > 0) {
        state.counters["vs_reference"] = plainSeconds / fastSeconds;
    }
}

// `count` threads of arithmetic on registers only, from construction to destruction.
class BusyCores {
  public:
    explicit BusyCores(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([seed = static_cast<std::uint64_t>(i)](std::stop_token stop) {
                std::uint64_t x = seed;
                while (!stop.stop_requested()) {
                    for (int k = 0; k < 4096; ++k) {
                        x = x * 6364136223846793005u + 1442695040888963407u;
                    }
                    benchmark::DoNotOptimize(x);
                }
            });
        }
    }

  private:
    std::vector<std::jthread> threads_; // joined, after a stop request, when destroyed
};

// The engine on the 40,000-link grid while every core also has a busy thread to run. Against
// the reference on the idle machine and, with more threads, against 1 thread under the same
// load. The engine as the window runs it (adaptive: each tick on the team or on one thread,
// whichever recent ticks found faster) and held to its team (fixed), which shows what the
// team's waits cost when its members lose their cores.
void LoadedEngineTick(benchmark::State& state, int threads, TickEngine::Pace pace) {
    const Scene& start = StartOf(kLoadedScene);
    TickEngine engine(threads, TickEngine::kLinksPerThread, pace);
    double rate = 0;
    {
        const BusyCores load(HardwareThreads());
        rate = TickRate(state, start, [&](SimulationState& sim, const TickInput& input) {
            engine.Run(sim, input);
        });
    }
    const int used = engine.ThreadsFor(start.sim.Links.count());
    Report(state, kLoadedScene, used, rate);
    CompareWithReference(state, kLoadedScene, rate);
    if (used == 1) {
        gLoadedOneThreadRate = rate;
    } else if (gLoadedOneThreadRate > 0) {
        state.counters["vs_one_thread"] = rate / gLoadedOneThreadRate;
    }
}

std::vector<int> ThreadCounts() {
    std::vector<int> counts = {1, 2, 4, 8};
    if (std::find(counts.begin(), counts.end(), HardwareThreads()) == counts.end()) {
        counts.push_back(HardwareThreads());
    }
    return counts;
}

// Registered in the order they must run: each scene's reference before its engine runs, the
// loaded machine's 1 thread before all of them.
[[maybe_unused]] const bool kRegistered = [] {
    for (int scene = 0; scene < static_cast<int>(kScenes.size()); ++scene) {
        const std::string name =
            std::string("Tick/") + kScenes[static_cast<std::size_t>(scene)].name;
        benchmark::RegisterBenchmark((name + "/reference").c_str(), ReferenceTick, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (int threads : ThreadCounts()) {
            benchmark::RegisterBenchmark((name + "/threads:" + std::to_string(threads)).c_str(),
                                         EngineTick, scene, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // The targets' scene, in turns with the reference, on one thread and on all.
    for (int threads : {1, HardwareThreads()}) {
        benchmark::RegisterBenchmark((std::string("TickPaired/") + kScenes[kLoadedScene].name +
                                      "/threads:" + std::to_string(threads))
                                         .c_str(),
                                     PairedTick, kLoadedScene, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    const std::string loaded =
        std::string("TickLoaded/") + kScenes[kLoadedScene].name + "/threads:";
    const struct {
        int threads;
        TickEngine::Pace pace;
        const char* suffix;
    } loadedRuns[] = {{1, TickEngine::Pace::Adaptive, ""},
                      {HardwareThreads(), TickEngine::Pace::Adaptive, ""},
                      {HardwareThreads(), TickEngine::Pace::Fixed, "/fixed"}};
    for (const auto& run : loadedRuns) {
        benchmark::RegisterBenchmark((loaded + std::to_string(run.threads) + run.suffix).c_str(),
                                     LoadedEngineTick, run.threads, run.pace)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
