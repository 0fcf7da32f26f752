// brusvit-sim: loads a scene (or builds the default block), presses Play as the window does and
// runs timer ticks headless, printing the simulated state as CSV and, on request, the frames
// (PNG files, an animated GIF) and the run's locomotion metrics as JSON.
// Exit status (RunnerUsage says it too): 0 done, 2 bad input (the command line, or a design that
// cannot be read, played or optimised), 1 a file or the standard output that cannot be written.

#include "OptimizeMode.h"
#include "OutputTargets.h"
#include "RaceMode.h"
#include "RunnerOptions.h"
#include "RunnerOutput.h"
#include "RunnerStatus.h"

#include "BuiltPlayerPage.h"
#include "base/TemporaryFiles.h"
#include "edit/Library.h"
#include "encode/Library.h"
#include "project/Library.h"
#include "scene/Library.h"
#include "sim/Library.h"
#include "view/Library.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "brusvit-sim: %s\n", message.c_str());
    return status;
}

// The scene the window would hold after start-up, or after start-up and a Load of the file
// (with a JSON file's polygon).
void PrepareScene(const RunnerOptions& options, JsonLoadResult loaded, Scene& scene) {
    RunStartup(scene, StartupParameters{options.friction, options.stiffness, options.gravity});
    scene.display = DisplaySettings{};
    if (options.file) {
        InstallDesign(scene, std::move(loaded.design));
        if (loaded.json) {
            InstallPolygon(scene.design, loaded.Polygon);
        }
    }
    if (options.rate) {
        scene.design.MuscleRate = *options.rate;
    }
}

// The scene view of every printed tick: a PNG file in a folder, a frame of one animation, or
// both. The run hands each printed state over and plays on; the frames are drawn from the
// copies on a thread of their own and encoded on the encoder's threads. The files appear in
// tick order, and a failed write stops the run at the next printed tick. On the long track the
// view follows the centre of mass from frame to frame, as the window's does.
class FrameOutput {
  public:
    FrameOutput(std::optional<std::string> dir, std::optional<std::string> gifPath,
                FrameSchedule schedule, TrackShape track)
        : dir_(std::move(dir)), gifPath_(std::move(gifPath)),
          schedule_(schedule), view_{Camera{}, track}, pic_(MakeSceneViewSurface()),
          grafik_(MakeMusclePanelSurface()), encoder_(EncoderThreads()),
          states_(kStatesHeld, kMostStateBytes,
                  [this](const Scene& state, int tick) { return Draw(state, tick); }) {}

    // Starts the animation; false, with the reason, when its file cannot be made.
    bool Open(std::string& message) {
        if (!gifPath_) {
            return true;
        }
        const GifWriteResult opened = gif_.Open(*gifPath_, pic_.PixelWidth(), pic_.PixelHeight());
        if (!opened) {
            message = CannotWriteText(*gifPath_, *opened.failure);
        }
        return opened.ok();
    }

    // The frame of the printed `tick`, shown in the animation for as long as the schedule says.
    // False once a frame has failed.
    bool Write(const Scene& scene, int tick, std::string& message) {
        if (!states_.Push(scene, tick)) {
            return Finish(message);
        }
        return true;
    }

    // Waits for every frame and finishes the animation; false, with the reason, when a file
    // could not be written. An animation left unfinished is removed.
    bool Finish(std::string& message) {
        states_.Finish();
        const FrameEncodeResult encoded = encoder_.Finish();
        if (!encoded) {
            gif_.Abandon();
            message = CannotWriteText(encoded.path, *encoded.failure);
            return false;
        }
        if (gif_.IsOpen()) {
            const GifWriteResult finished = gif_.Finish();
            if (!finished) {
                message = CannotWriteText(*gifPath_, *finished.failure);
                return false;
            }
        }
        return true;
    }

  private:
    // Compressing a frame takes a few times as long as drawing it, so a few threads keep up
    // with the run; more only take cores from the simulation.
    static int EncoderThreads() { return std::clamp(HardwareThreads() / 2, 1, 4); }
    // The state being drawn and the next one: drawing takes less than a tick at the top speed,
    // and each state held is a copy of every record. A design of more than about 1.8 million
    // links is drawn on the run's thread instead, so that its frames take no copies of it.
    static constexpr int kStatesHeld = 2;
    static constexpr std::size_t kMostStateBytes = std::size_t{64} << 20;

    // On the queue's thread, or the run's for a large design: draws the state and hands the
    // picture to the encoder; false once a frame has failed.
    bool Draw(const Scene& scene, int tick) {
        view_ = NextFrameView(view_, scene);
        DrawAnimationFrame(scene, pic_, grafik_, polygonScreen_, view_);
        pic_.Refresh();
        FrameOutputs outputs;
        if (dir_) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.png", tick);
            outputs.pngPath = *dir_ + name;
        }
        if (gifPath_) {
            outputs.gif = &gif_;
            outputs.gifDelay = schedule_.GifDelay(tick);
        }
        return encoder_.Submit(pic_.ScreenPixels(), pic_.PixelWidth(), pic_.PixelHeight(),
                               std::move(outputs));
    }

    std::optional<std::string> dir_;
    std::optional<std::string> gifPath_;
    FrameSchedule schedule_;
    FrameView view_;
    RasterSurface pic_;
    RasterSurface grafik_;
    PolygonPixels polygonScreen_;
    GifWriter gif_; // destroyed after the encoder, which may still be adding to it
    FrameEncoder encoder_;
    PlayedStateQueue states_; // destroyed first: its thread draws on all of the above
};

int Run(const RunnerOptions& given) {
    if (given.race) {
        return RunRace(given);
    }
    // Everything the command line asks for is checked against the scene before any file is
    // written, so a refused run leaves the disk as it was.
    JsonLoadResult loaded;
    if (given.file) {
        loaded = LoadDesignFile(*given.file);
        if (!loaded) {
            return Fail(kBadInput, loaded.failure->reason);
        }
        if (loaded.springModel) {
            std::fprintf(stderr, "brusvit-sim: %s\n", kSpringModelNotice);
        }
    }
    const RunnerOptions options = WithFileSettings(given, loaded.settings);
    Scene scene;
    std::string message;
    PrepareScene(options, std::move(loaded), scene);
    if (options.grab && options.grab->point > scene.design.LastPoint()) {
        return Fail(kBadInput, "bad value for --grab: the scene has no point " +
                                   std::to_string(options.grab->point));
    }
    if (options.connectRadius) {
        const ConnectOutcome outcome = SoedinTochkiVRadiuse(scene, *options.connectRadius);
        if (outcome != ConnectOutcome::Connected) {
            return Fail(kRunFailed,
                        "cannot connect within a radius: " + ConnectFailureReason(outcome));
        }
    }
    if (options.optimize) {
        return RunOptimization(options, scene);
    }
    // A design that cannot play is refused as bad input, before anything is written.
    if (!options.design && !CanStartAnimation(scene)) {
        return Fail(kBadInput, kCannotPlay);
    }
    if (const std::optional<std::string> problem = OutputProblem(options)) {
        return Fail(kRunFailed, *problem);
    }
    if (options.saveTo) {
        const PanelSettings played{options.friction, options.stiffness, options.gravity,
                                   options.subStepSetting};
        const SaveResult saved = SaveDesignFile(*options.saveTo, scene, played);
        if (!saved) {
            return Fail(kRunFailed, saved.failure->reason);
        }
    }
    if (options.htmlPath) {
        const std::string name = options.file ? ProjectFileTitle(*options.file) : "блок.sv2";
        const PanelSettings played{options.friction, options.stiffness, options.gravity,
                                   options.subStepSetting};
        const Outcome saved =
            SavePlayerPage(*options.htmlPath, BuiltPlayerPage(), scene, played, name);
        if (!saved) {
            return Fail(kRunFailed, saved.failure->reason);
        }
    }
    if (options.design) {
        if (!options.quiet) {
            PrintDesign(stdout, scene);
        }
        return 0;
    }

    RandomSequence random;
    RunSettings settings;
    settings.SubStepSetting = options.subStepSetting;
    settings.StiffnessText = options.stiffness;
    // Every thread count gives the same bits, so the output does not depend on it.
    settings.Threads = options.threads.value_or(HardwareThreads());
    settings.Track = options.track;
    // Nothing reads the design's records once the run has begun, so the run does not copy them.
    settings.Records = DesignRecords::HandedOver;
    if (options.grab) {
        settings.Grab = RunGrab{options.grab->point, options.grab->x, options.grab->y};
    }
    SimulationRun run(std::move(scene), random, settings);
    if (!run.Started()) {
        return Fail(kBadInput, kCannotPlay);
    }
    const FrameSchedule printed(options.ticks, options.every);
    std::optional<FrameOutput> frames;
    if (options.framesDir) {
        if (const std::optional<std::string> problem = MakeOutputFolder(*options.framesDir)) {
            return Fail(kRunFailed, *problem);
        }
    }
    if (options.framesDir || options.gifPath) {
        frames.emplace(options.framesDir, options.gifPath, printed, options.track);
        if (!frames->Open(message)) {
            return Fail(kRunFailed, message);
        }
    }

    MetricsObserver metrics(options.track);
    if (options.metrics) {
        run.Observe(metrics);
    }
    // A run whose output is lost stops at the next printed tick rather than playing on.
    TickObserver output([&](int tick, const Scene& played) {
        if (!printed.Shows(tick)) {
            return true;
        }
        if (!options.quiet) {
            PrintState(stdout, played.sim, tick);
        }
        return !StandardOutputFailed(message) && (!frames || frames->Write(played, tick, message));
    });
    run.Observe(output);
    if (!run.PlayTo(options.ticks)) {
        return Fail(kRunFailed, message);
    }
    if (frames && !frames->Finish(message)) {
        return Fail(kRunFailed, message);
    }
    if (options.metrics) {
        PrintMetrics(stdout, metrics.Report(), StateHash(run.scene().sim));
        if (StandardOutputFailed(message)) {
            return Fail(kRunFailed, message);
        }
    }
    return 0;
}

// Sends what is left in the buffer; a run that has done its work fails when its output is lost.
int Finish(int status) {
    std::fflush(stdout); // a failure sets the error indicator
    std::string message;
    if (StandardOutputFailed(message) && status == 0) {
        return Fail(kRunFailed, message);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = ParseRunnerOptions(arguments);
    if (!parsed) {
        std::fprintf(stderr, "brusvit-sim: %s; --help shows the usage\n",
                     parsed.failure->reason.c_str());
        return kBadInput;
    }
    if (parsed.options.help) {
        std::printf("%s\n", RunnerUsage().c_str());
        return Finish(0);
    }
    if (parsed.options.version) {
        std::printf("brusvit-sim %s\n", BRUSVIT_VERSION);
        return Finish(0);
    }
    // A signal that ends the run removes the temporary files of the outputs being written.
    RemoveTemporaryFilesOnSignals();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return Finish(Run(parsed.options));
}
