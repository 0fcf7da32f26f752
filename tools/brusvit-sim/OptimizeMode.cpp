#include "OptimizeMode.h"
#include "InterruptSave.h"
#include "OutputTargets.h"
#include "RunnerStatus.h"

#include "optimize/TimingOptimizer.h"
#ifdef BRUSVIT_MPI
#include "optimize/MpiBatchSharing.h"
#endif
#include "base/TemporaryFiles.h"
#include "project/DesignFile.h"
#include "project/ProjectFile.h"
#include "sim/TickEngine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Set by the signal handler, read by the search and by InterruptSave's thread: a lock-free
// atomic is both safe in a handler and free of a data race between the threads.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    interrupted.store(1);
}

// From here on SIGINT and SIGTERM end the search after the running generation, and the best so
// far is saved (at once, by InterruptSave, and again at the end).
void CatchInterrupts() {
    interrupted.store(0);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
#ifdef BRUSVIT_MPI
    // mpirun passes Ctrl+C on to every rank as SIGTERM, then kills them; SIGUSR1 it passes on
    // and waits.
    std::signal(SIGUSR1, OnInterrupt);
#endif
}

// From here on the signals end the program again, removing the file being saved.
void ReleaseInterrupts() {
    RemoveTemporaryFilesOnSignals();
#ifdef BRUSVIT_MPI
    std::signal(SIGUSR1, SIG_DFL);
#endif
}

// Whether this process reports: every one but MPI's ranks other than 0, which run the same
// search silently.
bool reporting = true;

int Fail(int status, const std::string& message) {
    if (reporting) {
        std::fprintf(stderr, "brusvit-sim: %s\n", message.c_str());
    }
    return status;
}

#ifdef BRUSVIT_MPI
// MPI for the length of one search: every rank runs it from the same seed and plays a share of
// each batch. Only rank 0 prints and saves.
class MpiSession {
  public:
    MpiSession() {
        // MPI can take a while to start: an interrupt meanwhile ends the search after its first
        // population.
        CatchInterrupts();
        int provided = 0;
        // Only the calling thread talks to MPI; the batch's threads only play.
        MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
        sharing_ = std::make_shared<MpiBatchSharing>(MPI_COMM_WORLD);
        reporting = sharing_->Rank() == 0;
    }
    ~MpiSession() {
        reporting = true;
        sharing_.reset();
        MPI_Finalize();
        ReleaseInterrupts();
    }
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    const std::shared_ptr<MpiBatchSharing>& Sharing() const { return sharing_; }

    // Rank 0's value of `flag` on every rank.
    static bool FromRankZero(bool flag) {
        int value = flag ? 1 : 0;
        MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD);
        return value != 0;
    }
    // Whether any rank has set each flag, on every rank.
    static void OnAnyRank(bool& first, bool& second) {
        int values[2] = {first ? 1 : 0, second ? 1 : 0};
        MPI_Allreduce(MPI_IN_PLACE, values, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        first = values[0] != 0;
        second = values[1] != 0;
    }

  private:
    std::shared_ptr<MpiBatchSharing> sharing_;
};
#endif

// Writes the generation's best into the loaded design as DIR/generation-NNNNNN.sv2 and names
// it with its score on standard error (%.17g, so that it reads back to the same double);
// returns why it could not, or "".
std::string Keep(const std::string& dir, const Scene& scene, const std::vector<int>& muscles,
                 bool rateToo, const GenerationReport& report) {
    char name[40];
    std::snprintf(name, sizeof name, "/generation-%06d.sv2", report.generation);
    const std::string path = dir + name;
    Scene kept = scene;
    ApplyVariables(kept.design, muscles, rateToo, report.generationBest);
    const SaveResult saved = SaveProjectFile(path, kept);
    if (!saved) {
        return saved.failure->reason;
    }
    std::fprintf(stderr, "kept %s: %.17g\n", path.c_str(), report.generationBestScore);
    return {};
}

} // namespace

int RunOptimization(const RunnerOptions& options, const Scene& scene) {
#ifdef BRUSVIT_MPI
    const MpiSession mpi;
#endif
    if (scene.design.LastPoint() < 1 || scene.design.LastLink() < 0) {
        return Fail(kBadInput, kCannotPlay);
    }
    if (MuscleLinks(scene.design).empty()) {
        return Fail(kBadInput, "--optimize times muscles, and the design has none");
    }
    // A search can take minutes: find out first whether its results can be saved at all. Rank 0
    // writes them, so its files decide for every rank.
    std::string problem;
    if (reporting) {
        problem = OutputProblem(options).value_or("");
        if (problem.empty() && options.keepDir) {
            problem = MakeOutputFolder(*options.keepDir).value_or("");
        }
    }
#ifdef BRUSVIT_MPI
    if (MpiSession::FromRankZero(!problem.empty()) && problem.empty()) {
        problem = "rank 0 cannot write its files";
    }
#endif
    if (!problem.empty()) {
        return Fail(kRunFailed, problem);
    }
    TimingSearchOptions search;
    search.run.ticks = options.ticks;
    search.run.subStepSetting = options.subStepSetting;
    search.run.stiffness = options.stiffness;
    search.run.objective = options.objective;
    search.run.rateToo = options.rateToo;
    search.run.track = options.track;
    search.run.upright = options.upright;
    search.run.effort = options.effort;
    search.budget = options.budget;
    search.seed = options.seed;
    search.islands = options.islands;
    search.algorithm = options.algorithm;
    search.threads = options.threads.value_or(HardwareThreads());
#ifdef BRUSVIT_MPI
    search.sharing = mpi.Sharing();
#endif

#ifndef BRUSVIT_MPI
    CatchInterrupts();
#endif
    const auto started = std::chrono::steady_clock::now();
    bool outputLost = false;
    bool stoppedByInterrupt = false;
    std::string keepFailure;
    const std::vector<int> muscles = MuscleLinks(scene.design);
    // A .json name gets the JSON form with the settings the search played at, as a plain run's
    // --save gives.
    const PanelSettings played{options.friction, options.stiffness, options.gravity,
                               options.subStepSetting};
    // The best timing goes into the design as it was loaded, not into a played copy.
    const auto save = [&](const std::vector<double>& timing) -> std::string {
        Scene best = scene;
        ApplyVariables(best.design, muscles, search.run.rateToo, timing);
        const SaveResult saved = SaveDesignFile(*options.saveTo, best, played);
        return saved ? std::string() : saved.failure->reason;
    };
    std::optional<InterruptSave> early;
    if (reporting) {
        early.emplace(interrupted, *options.saveTo, save);
    }
    auto afterGeneration = [&](const GenerationReport& report) {
        if (reporting) {
            // Standard output gets only what the seed decides, so it is the same on every
            // machine.
            std::printf("{\"generation\":%d,\"evaluations\":%lld,\"best\":%.17g}\n",
                        report.generation, static_cast<long long>(report.evaluations), report.best);
            outputLost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::fprintf(stderr, "generation %d: %lld runs, best %.6g, %.0f runs/s\n",
                         report.generation, static_cast<long long>(report.evaluations), report.best,
                         seconds > 0 ? static_cast<double>(report.evaluations) / seconds : 0.0);
            if (options.keepDir && keepFailure.empty() && !report.generationBest.empty()) {
                keepFailure = Keep(*options.keepDir, scene, muscles, search.run.rateToo, report);
            }
            early->Offer(report.generationBest, report.generationBestScore, report.generation);
        }
        stoppedByInterrupt = interrupted != 0;
        bool stop = outputLost || !keepFailure.empty();
#ifdef BRUSVIT_MPI
        // An interrupt on any rank, or rank 0's lost output, ends every rank's search after
        // this generation, so all of them stay in step.
        MpiSession::OnAnyRank(stoppedByInterrupt, stop);
#endif
        return !stoppedByInterrupt && !stop;
    };
    const TimingSearchResult result = OptimizeTiming(scene, search, afterGeneration);
    if (early) {
        early->Stop();
    }
    ReleaseInterrupts();
    if (!result) {
        return Fail(kRunFailed, result.failure->reason);
    }
    if (!reporting) {
        return 0; // rank 0 saves what every rank found
    }

    // The front, the highest score first: the timing saved is the first.
    for (std::size_t i = 0; i < result.front.size(); ++i) {
        std::printf("{\"front\":%zu,\"score\":%.17g,\"effort\":%.17g}\n", i, result.front[i].score,
                    result.front[i].effort);
    }
    outputLost = outputLost || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;

    if (const std::string failure = save(result.best); !failure.empty()) {
        return Fail(kRunFailed, failure);
    }
    std::fprintf(stderr,
                 "%s: best %.9g (the design's own timing %.9g) after %d generations, "
                 "%lld runs%s\n",
                 options.saveTo->c_str(), result.bestScore, result.startScore, result.generations,
                 static_cast<long long>(result.evaluations),
                 stoppedByInterrupt || interrupted != 0 ? ", stopped by an interrupt" : "");
    if (outputLost) {
        return Fail(kRunFailed, "cannot write the output");
    }
    if (!keepFailure.empty()) {
        return Fail(kRunFailed, keepFailure);
    }
    return 0;
}
