/*
 * Carries out a race from parsed options: each design file becomes a scene, the scenes go together
 * into one Race, and its standings go to the printers. Entry i of the race, file i and label i
 * mean the same design, so files and scenes must be gathered in one order. Reading, starting and
 * the check of the outputs come before the first tick; the race then advances in steps for an
 * animation or in one go without one. Functions below RunRace hand back a message, which it prints
 * and turns into the exit status.
 */
#include "RaceMode.h"

#include "OutputTargets.h"
#include "RaceOutput.h"
#include "RunnerStatus.h"

#include "base/WorkerPool.h"
#include "encode/Library.h"
#include "project/Library.h"
#include "scene/Library.h"
#include "sim/Library.h"
#include "view/Library.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Hands `status` back, so that a caller prints the reason and leaves in one return.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "brusvit-sim: %s\n", message.c_str());
    return status;
}

// The scene the window would hold after start-up and a Load of the file, at the command line's
// settings: every design of a race plays at the same ones, whatever a JSON file holds.
Scene RaceScene(const RunnerOptions& options, JsonLoadResult loaded) {
    Scene scene;
    RunStartup(scene, StartupParameters{options.friction, options.stiffness, options.gravity});
    scene.display = DisplaySettings{};
    InstallDesign(scene, std::move(loaded.design));
    // Only the design was moved out of `loaded`; its other members can still be read here.
    if (loaded.json) {
        InstallPolygon(scene.design, loaded.Polygon);
    }
    // Comes after the design is installed, so that --rate stands over the rate in the scene;
    // without the option that rate is kept.
    if (options.rate) {
        scene.design.MuscleRate = *options.rate;
    }
    return scene;
}

// The lanes of every shown tick, handed to the encoder while the race plays on.
bool WriteAnimation(Race& race, const RunnerOptions& options, const RaceResult& named,
                    std::string& message) {
    const FrameSchedule schedule(options.ticks, options.every);
    RaceLanes lanes(race.size());
    GifWriter gif;
    // Opened before the first tick, so that a path that cannot be opened costs no play.
    const GifWriteResult opened = gif.Open(*options.gifPath, lanes.Width(), lanes.Height());
    if (!opened) {
        message = "cannot write " + *options.gifPath + ": " + opened.failure->reason;
        return false;
    }
    // Half the hardware threads, held between 1 and 4: 1 thread gives 0, raised to 1; 6 give 3; 16
    // give 8, cut to 4.
    FrameEncoder encoder(std::clamp(HardwareThreads() / 2, 1, 4));
    std::vector<const Scene*> scenes;
    std::vector<std::string> labels(static_cast<std::size_t>(race.size()));
    FrameView view{Camera{}, options.track};
    // The ticks the schedule shows: every `every`-th and the last.
    for (int tick = 0;; tick += std::min(options.every, options.ticks - tick)) {
        // With 10 ticks and --every 4 the loop comes here at 0, 4, 8 and 10, the last step being
        // cut to 2.
        race.PlayTo(tick);
        scenes.clear();
        for (int i = 0; i < race.size(); ++i) {
            scenes.push_back(&race.scene(i));
        }
        const std::vector<RaceStanding> standings = race.Standings();
        // Standings run by place and lanes by entry, so the label is stored under the entry: when
        // the third file leads, labels[2] gets "place 1".
        for (std::size_t place = 0; place < standings.size(); ++place) {
            const RaceStanding& standing = standings[place];
            char travel[32];
            std::snprintf(travel, sizeof travel, "%.2f", standing.report.travelX);
            labels[static_cast<std::size_t>(standing.entry)] =
                std::filesystem::path(named.files[static_cast<std::size_t>(standing.entry)])
                    .filename()
                    .string() +
                "  place " + std::to_string(place + 1) + "  travel " + travel;
        }
        // Each view is worked out from the one before it, so the frames have to be made in tick
        // order.
        view = NextRaceView(view, scenes);
        lanes.Draw(scenes, labels, view);
        FrameOutputs outputs;
        outputs.gif = &gif;
        outputs.gifDelay = schedule.GifDelay(tick);
        // The frame is submitted before the tick is compared, so the last one is encoded too. The
        // break is needed there, as the next step would be 0 and the loop would stay at that tick.
        // A failed Submit also just ends the loop; the reason comes from Finish below.
        if (!encoder.Submit(lanes.Pixels(), lanes.Width(), lanes.Height(), std::move(outputs)) ||
            tick == options.ticks) {
            break;
        }
    }
    // The encoder holds a pointer to `gif`, so it is finished first, and the GIF is then either
    // abandoned or completed.
    const FrameEncodeResult encoded = encoder.Finish();
    if (!encoded) {
        gif.Abandon();
        message = "cannot write " + encoded.path + ": " + encoded.failure->reason;
        return false;
    }
    const GifWriteResult finished = gif.Finish();
    if (!finished) {
        message = "cannot write " + *options.gifPath + ": " + finished.failure->reason;
        return false;
    }
    return true;
}

} // namespace

// ParseRunnerOptions calls this once all arguments are read. Options that need --optimize are not
// named here: with --optimize ruled out, the parser's own check refuses them.
std::optional<std::string> RaceRefusal(const RunnerOptions& o) {
    if (!o.file) {
        return "--race needs the design files to race";
    }
    if (o.optimize || o.design || o.saveTo || o.htmlPath || o.framesDir || o.grab ||
        o.connectRadius) {
        return "--race plays the files as they are and prints their ranking: --optimize, "
               "--design, --save, --html, --frames, --grab and --connect do not apply";
    }
    return std::nullopt;
}

// Needs options.file to be set, which RaceRefusal sees to.
int RunRace(const RunnerOptions& options) {
    RaceResult result;
    result.files.push_back(*options.file);
    result.files.insert(result.files.end(), options.raceFiles.begin(), options.raceFiles.end());
    result.track = options.track;

    std::vector<Scene> scenes;
    for (const std::string& file : result.files) {
        JsonLoadResult loaded = LoadDesignFile(file);
        if (!loaded) {
            return Fail(kBadInput, loaded.failure->reason);
        }
        // A notice, not a failure: the design still races. It goes to standard error, apart from
        // the table and the JSON.
        if (loaded.springModel) {
            std::fprintf(stderr, "brusvit-sim: %s: %s\n", file.c_str(), kSpringModelNotice);
        }
        scenes.push_back(RaceScene(options, std::move(loaded)));
    }
    RunSettings settings;
    settings.SubStepSetting = options.subStepSetting;
    settings.StiffnessText = options.stiffness;
    settings.Threads = options.threads.value_or(HardwareThreads());
    settings.Track = options.track;
    Race race(std::move(scenes), settings);
    const int refused = race.FirstRefused();
    // A negative index means that no design was refused; otherwise it counts in the order of
    // result.files.
    if (refused >= 0) {
        return Fail(kBadInput, "cannot play " + result.files[static_cast<std::size_t>(refused)] +
                                   ": the scene needs at least two points and one link");
    }
    if (const std::optional<std::string> problem = OutputProblem(options)) {
        return Fail(kRunFailed, *problem);
    }

    std::string message;
    if (options.gifPath) {
        if (!WriteAnimation(race, options, result, message)) {
            return Fail(kRunFailed, message);
        }
    } else {
        race.PlayTo(options.ticks);
    }
    // Both branches have played to options.ticks by now, so the result is taken at the same tick
    // with or without --gif.
    result.ticks = race.Ticks();
    result.standings = race.Standings();
    if (!options.quiet) {
        PrintRaceTable(stdout, result);
    }
    if (options.metrics) {
        PrintRaceJson(stdout, result);
    }
    // The printers return nothing, so their output is checked once, after both.
    if (StandardOutputFailed(message)) {
        return Fail(kRunFailed, message);
    }
    return 0;
}
