#include "OptimizeMode.h"

#include "optimize/TimingOptimizer.h"
#include "project/ProjectFile.h"
#include "sim/TickEngine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

TimingObjective ObjectiveOf(OptimizeObjective objective) {
    switch (objective) {
    case OptimizeObjective::Left:
        return TimingObjective::Left;
    case OptimizeObjective::Either:
        return TimingObjective::Either;
    case OptimizeObjective::Height:
        return TimingObjective::Height;
    case OptimizeObjective::Right:
        break;
    }
    return TimingObjective::Right;
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "brusvit-sim: %s\n", message.c_str());
    return status;
}

} // namespace

int RunOptimization(const RunnerOptions& options, const Scene& scene) {
    if (scene.design.LastPoint() < 1 || scene.design.LastLink() < 0) {
        return Fail(1, "cannot play: the scene needs at least two points and one link");
    }
    if (MuscleLinks(scene.design).empty()) {
        return Fail(2, "--optimize times muscles, and the design has none");
    }
    // A search can take minutes: find out first whether its result can be saved at all.
    const std::filesystem::path target(*options.saveTo);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return Fail(1, "cannot write " + *options.saveTo + ": " + std::strerror(errno));
    }
    TimingSearchOptions search;
    search.run.ticks = options.ticks;
    search.run.speed = options.speed;
    search.run.stiffness = options.stiffness;
    search.run.objective = ObjectiveOf(options.objective);
    search.run.rateToo = options.rateToo;
    search.budget = options.budget;
    search.seed = options.seed;
    search.threads = options.threads.value_or(HardwareThreads());

    interrupted = 0;
    std::signal(SIGINT, OnInterrupt);
    const auto started = std::chrono::steady_clock::now();
    bool outputLost = false;
    auto afterGeneration = [&](const GenerationReport& report) {
        // Standard output gets only what the seed decides, so it is the same on every machine.
        std::printf("{\"generation\":%d,\"evaluations\":%lld,\"best\":%.17g}\n", report.generation,
                    static_cast<long long>(report.evaluations), report.best);
        outputLost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "generation %d: %lld runs, best %.6g, %.0f runs/s\n",
                     report.generation, static_cast<long long>(report.evaluations), report.best,
                     seconds > 0 ? static_cast<double>(report.evaluations) / seconds : 0.0);
        return interrupted == 0 && !outputLost;
    };
    const TimingSearchResult result = OptimizeTiming(scene, search, afterGeneration);
    std::signal(SIGINT, SIG_DFL);
    if (!result.ok) {
        return Fail(1, result.message);
    }

    // The best timing goes into the design as it was loaded, not into a played copy.
    Scene best = scene;
    ApplyVariables(best.design, MuscleLinks(best.design), search.run.rateToo, result.best);
    const SaveResult saved = SaveProjectFile(*options.saveTo, best);
    if (!saved.ok) {
        return Fail(1, saved.message);
    }
    std::fprintf(stderr,
                 "%s: best %.9g (the design's own timing %.9g) after %d generations, "
                 "%lld runs%s\n",
                 options.saveTo->c_str(), result.bestScore, result.startScore, result.generations,
                 static_cast<long long>(result.evaluations),
                 interrupted != 0 ? ", stopped by an interrupt" : "");
    if (outputLost) {
        return Fail(1, "cannot write the output");
    }
    return 0;
}
