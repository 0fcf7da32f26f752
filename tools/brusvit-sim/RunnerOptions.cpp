/*
 * Turns the program's arguments into a RunnerOptions or a refusal worded for the user, and builds
 * the help text with limits filled in from constants. Parsing is one pass in which an argument is
 * a flag, a file, or an option followed by its value; number readers must use up the whole text
 * and stay in range. Rules between options are checked after the pass, so the options' order does
 * not matter to them. A JSON file's settings come in separately through WithFileSettings, which
 * relies on the "given" marks that the pass leaves.
 */
#include "RunnerOptions.h"
#include "RaceMode.h"

#include "project/DesignJson.h"
#include "sim/Tick.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <utility>

namespace {

// Takes the text only as a whole: "12x" stops before the end and is refused, as are an empty text,
// a leading space or plus sign, and a number too large for int. `value` is written on success
// alone, so a default in it survives a refusal.
bool ReadInt(const std::string& text, int lo, int hi, int& value) {
    const char* end = text.data() + text.size();
    int parsed = 0;
    const auto [ptr, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || ptr != end || parsed < lo || parsed > hi) {
        return false;
    }
    value = parsed;
    return true;
}

// A single within `range`; the range also keeps out what is not a finite number.
bool ReadFloat(const std::string& text, NumberRange range, float& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') { // from_chars refuses a plus sign
        ++begin;
    }
    float parsed = 0;
    const auto [ptr, error] = std::from_chars(begin, end, parsed);
    // A lone "+" leaves nothing to read and is refused. The range test is written as a negation
    // because NaN fails both comparisons, and so ends up refused; testing for below or above the
    // range would let it through.
    if (error != std::errc() || ptr != end || begin == end ||
        !(parsed >= range.lo && parsed <= range.hi)) {
        return false;
    }
    value = parsed;
    return true;
}

// ReadInt's rules for numbers that may not fit an int, as the upper end of --seed does not.
bool ReadWhole(const std::string& text, long long lo, long long hi, long long& value) {
    const char* end = text.data() + text.size();
    long long parsed = 0;
    const auto [ptr, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || ptr != end || parsed < lo || parsed > hi) {
        return false;
    }
    value = parsed;
    return true;
}

// Names must match exactly, in lower case. The caller has already cut off a ",effort" ending,
// which would match nothing here.
bool ReadObjective(const std::string& text, TimingObjective& objective) {
    static const std::pair<const char*, TimingObjective> kNames[] = {
        {"right", TimingObjective::Right},
        {"left", TimingObjective::Left},
        {"either", TimingObjective::Either},
        {"height", TimingObjective::Height}};
    for (const auto& [known, value] : kNames) {
        if (text == known) {
            objective = value;
            return true;
        }
    }
    return false;
}

bool ReadGrab(const std::string& text, GrabOption& grab) {
    // Splits at the first two commas: "3,1.5,-2" has them at 1 and 5, giving "3", "1.5" and "-2".
    // A third comma stays in the last part, where ReadFloat stops at it and refuses. With no first
    // comma, `second` takes over npos, so one test covers both missing commas.
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    // The parts are read in turn and the first bad one ends it, so `grab` may be half filled on
    // failure; the parser then refuses the whole command line. Whether the point exists in the
    // scene is not known here, so only a negative number is kept out.
    return ReadInt(text.substr(0, first), 0, std::numeric_limits<int>::max(), grab.point) &&
           ReadFloat(text.substr(first + 1, second - first - 1), kGrabRange, grab.x) &&
           ReadFloat(text.substr(second + 1), kGrabRange, grab.y);
}

// An option that takes a value has to be listed here, and needs its own branch in
// ParseRunnerOptions and its own text in ValueHint. Both of those end in a case for --connect, so
// a name added here alone would be read and described as a radius.
bool IsValueOption(const std::string& name) {
    static const char* const kNames[] = {
        "--ticks",   "--speed",     "--friction", "--stiffness", "--gravity", "--rate",
        "--grab",    "--every",     "--frames",   "--gif",       "--save",    "--connect",
        "--threads", "--objective", "--budget",   "--seed",      "--islands", "--algorithm",
        "--track",   "--keep",      "--html"};
    for (const char* known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Joined from TimingAlgorithms(), so the help and the refusal of a bad --algorithm follow that
// list by themselves.
std::string AlgorithmNames() {
    std::string names;
    for (const TimingAlgorithm algorithm : TimingAlgorithms()) {
        names += (names.empty() ? "" : ", ") + std::string(TimingAlgorithmName(algorithm));
    }
    return names;
}

// " from LO to HI", or ", LO or more" when the range reaches the largest single.
std::string RangeText(NumberRange range) {
    char text[64];
    // An exact comparison is enough, since it looks for the constant itself as a mark for "no
    // upper end". The text starts with a space or a comma so that it can follow "a number"
    // directly: -1 to 1 gives "a number from -1 to 1".
    if (range.hi == std::numeric_limits<float>::max()) {
        std::snprintf(text, sizeof text, ", %g or more", static_cast<double>(range.lo));
    } else {
        std::snprintf(text, sizeof text, " from %g to %g", static_cast<double>(range.lo),
                      static_cast<double>(range.hi));
    }
    return text;
}

// What each option with a value accepts, for the message that refuses a bad or missing one.
std::string ValueHint(const std::string& name) {
    if (name == "--ticks") {
        return "a whole number of ticks, 0 or more";
    }
    if (name == "--speed") {
        return "a whole number from 0 to " + std::to_string(kMaxSubStepSetting);
    }
    if (name == "--every") {
        return "a whole number, 1 or more";
    }
    if (name == "--threads") {
        return "a whole number from 1 to " + std::to_string(kMaxRunnerThreads);
    }
    if (name == "--grab") {
        return "POINT,X,Y: a point of the scene and two numbers" + RangeText(kGrabRange);
    }
    if (name == "--objective") {
        return "right, left, either or height, each alone or followed by ,effort";
    }
    if (name == "--budget") {
        return "a whole number from " + std::to_string(kMinOptimizeBudget) + " to " +
               std::to_string(kMaxOptimizeBudget);
    }
    if (name == "--seed") {
        return "a whole number from 0 to 4294967295";
    }
    if (name == "--islands") {
        return "a whole number from 1 to " + std::to_string(kMaxIslands);
    }
    if (name == "--track") {
        return "arena or long";
    }
    if (name == "--algorithm") {
        return "one of " + AlgorithmNames();
    }
    if (name == "--frames" || name == "--gif" || name == "--save" || name == "--html") {
        return "a path";
    }
    if (name == "--keep") {
        return "a folder";
    }
    // What is left are the options read as one float. The last case stands for --connect, and also
    // for a name that has no text above.
    const NumberRange range = name == "--friction"    ? kFrictionRange
                              : name == "--stiffness" ? kStiffnessRange
                              : name == "--gravity"   ? kGravityRange
                              : name == "--rate"      ? kRateRange
                                                      : kConnectRange;
    return "a number" + RangeText(range);
}

// Starts from a fresh ParsedOptions, so a refusal carries none of the options read so far, not
// even half-read ones.
ParsedOptions Refuse(std::string message) {
    ParsedOptions result;
    result.failure = Failure{std::move(message)};
    return result;
}

} // namespace

std::string RunnerUsage() {
    // %g takes a double, so the float limits are converted openly.
    const auto number = [](float value) { return static_cast<double>(value); };
    char text[8192];
    // The arguments after the text must match its conversions in number, order and type; the
    // budget's three use %lld. A new limit in the text needs its argument at the same place in the
    // list. snprintf cuts what goes past the buffer's 8191 characters, so a longer text needs a
    // larger buffer.
    std::snprintf(
        text, sizeof text,
        "usage: brusvit-sim [FILE] [options]; FILE is a .sv2 or JSON design (told apart by\n"
        "  its content), without one the default block; a JSON file's settings (speed,\n"
        "  friction, stiffness, gravity) are played unless the option is given\n"
        "  --ticks N        ticks to run, 0 or more (1)\n"
        "  --speed N        sub-steps per tick less one, 0 to %d (%d)\n"
        "  --friction F     %g or more (%g); 999999 makes points stick to the edges\n"
        "  --stiffness S    %g to %g (%g)\n"
        "  --gravity G      %g to %g (%g)\n"
        "  --rate R         the muscle clock per sub-step, %g to %g (the file's, else 0)\n"
        "  --grab I,X,Y     holds point I of the scene toward X,Y, each from %g to %g\n"
        "  --every K        prints every K-th tick, 1 or more (1)\n"
        "  --frames DIR     writes a PNG of the scene view for every printed tick\n"
        "  --gif OUT.gif    writes the printed ticks' scene views as one looping animation,\n"
        "                   each frame shown for the ticks until the next (K/%d s)\n"
        "  --design         prints the design instead of playing it\n"
        "  --save OUT       writes the design: OUT.json as JSON with the settings played,\n"
        "                   any other name as a .sv2 project file\n"
        "  --html OUT.html  writes the design in the browser player's page, one file that\n"
        "                   plays it from the disk\n"
        "  --connect R      first replaces all links by those within radius R, %g to %g\n"
        "  --threads N      threads for the simulation, 1 to %d (all cores); the output is\n"
        "                   the same for every N\n"
        "  --track T        arena (the window's) or long: the floor runs on past the arena's\n"
        "                   right end to a wall at x = %g, the other edges as the arena's\n"
        "                   (arena)\n"
        "  --metrics        prints the run's locomotion metrics as one JSON object at the end\n"
        "  --quiet          prints no CSV (with --metrics, only the JSON)\n"
        "  --race           plays FILE and the further files given side by side, each from\n"
        "                   Play at the command line's settings (not a JSON file's own), and\n"
        "                   prints them ranked by travel to the right, ties in the order given:\n"
        "                   a table (rank, file, travel, mean speed, travel per cycle, peak\n"
        "                   strain, wall touch tick, state hash), with --metrics also as one\n"
        "                   JSON object, with --quiet without the table; --gif writes the\n"
        "                   designs in lanes one above another, every --every ticks\n"
        "  --optimize       searches the muscles' phases (0 to 2 pi) and biases (0 to 1) for the\n"
        "                   timing that moves the design best over --ticks ticks (%d) at the\n"
        "                   settings given, and saves the best design to --save, which it needs;\n"
        "                   a run is scored up to its first wall touch (on --track long, of\n"
        "                   the far wall)\n"
        "  --objective O    with --optimize: right, left, either (travel of the centre of mass)\n"
        "                   or height (of the highest point above the floor) (right); O,effort\n"
        "                   weighs it against the muscles' effort (their target lengths' total\n"
        "                   change) with nsga2 and prints the front as JSON lines at the end\n"
        "  --budget N       with --optimize: runs to play, %lld to %lld (%lld)\n"
        "  --seed S         with --optimize: the search's seed, 0 to 4294967295 (0); the same\n"
        "                   seed and budget find the same design for every --threads\n"
        "  --rate-too       with --optimize: searches the muscle clock rate too, %g to %g\n"
        "  --islands K      with --optimize: populations evolved side by side, 1 to %d (%d); each\n"
        "                   generation of all of them is one batch over the threads and ranks,\n"
        "                   the best move between them every %d generations; the result\n"
        "                   depends on K, not on --threads or the ranks\n"
        "  --algorithm A    with --optimize: %s (%s)\n"
        "  --upright        with --optimize: a run ends, scored as far as it got, when the body\n"
        "                   turns over: the line through its two points farthest apart at Play\n"
        "                   turns by more than 90 degrees\n"
        "  --keep DIR       with --optimize: writes each generation's best design to\n"
        "                   DIR/generation-NNNNNN.sv2 (the folder made if missing) and its\n"
        "                   score to standard error; each replays that score exactly\n"
        "  --version        prints the program's name and version\n"
        "Each option is given at most once. Exit status: 0 done; 2 bad input, refused before\n"
        "  anything is written: the command line, or a design that cannot be read, cannot play\n"
        "  (fewer than two points or no link) or, with --optimize, has no muscles; 1 a file or\n"
        "  the output that cannot be written (a missing or read-only folder, a read-only file,\n"
        "  a folder, device, FIFO or socket in a file's place), found before the run starts\n"
        "  wherever it can be, else when the write fails",
        kMaxSubStepSetting, kDefaults.SubStepSetting, number(kFrictionRange.lo),
        number(kDefaults.Friction), number(kStiffnessRange.lo), number(kStiffnessRange.hi),
        number(kDefaults.LinkStiffness), number(kGravityRange.lo), number(kGravityRange.hi),
        number(kDefaults.Gravity), number(kRateRange.lo), number(kRateRange.hi),
        number(kGrabRange.lo), number(kGrabRange.hi), kTicksPerSecond, number(kConnectRange.lo),
        number(kConnectRange.hi), kMaxRunnerThreads, number(kLongTrackRight),
        kDefaults.OptimizeTicks, kMinOptimizeBudget, kMaxOptimizeBudget, kDefaults.OptimizeBudget,
        kRateLow, kRateHigh, kMaxIslands, RunnerOptions{}.islands, kMigrationInterval,
        AlgorithmNames().c_str(), TimingAlgorithmName(RunnerOptions{}.algorithm));
    return text;
}

// Stops at the first argument it cannot take, and otherwise returns options with no failure set.
// Files are only named here, not opened, so a missing one is found later.
ParsedOptions ParseRunnerOptions(const std::vector<std::string>& arguments) {
    ParsedOptions result;
    RunnerOptions& o = result.options;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    // Set for options that mean nothing without --optimize. They are refused after the pass, as
    // --optimize may still follow them.
    bool optimizeOnly = false; // an option that only an optimisation reads was given
    bool algorithmGiven = false;
    // A race takes many files wherever --race stands; no option takes "--race" as its value.
    const bool racing = std::find(arguments.begin(), arguments.end(), "--race") != arguments.end();
    std::set<std::string> given; // each option once: a second value would silently win
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Ends the parsing at once: what follows is not looked at and the rules between options
        // are skipped. A bad argument before it has already been refused.
        if (name == "--help" || name == "-h") {
            o.help = true;
            return result;
        }
        if (name == "--version") {
            o.version = true;
            return result;
        }
        // Files do not start with "--" and so may repeat, which lets a race play one file twice.
        // Values are not tested either, since the step that reads a value moves past it.
        if (name.rfind("--", 0) == 0 && !given.insert(name).second) {
            return Refuse(name + " is given twice; each option is given at most once");
        }
        if (name == "--design") {
            o.design = true;
            continue;
        }
        if (name == "--metrics") {
            o.metrics = true;
            continue;
        }
        if (name == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (name == "--optimize") {
            o.optimize = true;
            continue;
        }
        if (name == "--rate-too") {
            o.rateToo = true;
            optimizeOnly = true;
            continue;
        }
        if (name == "--upright") {
            o.upright = true;
            optimizeOnly = true;
            continue;
        }
        if (name == "--race") {
            o.race = true;
            continue;
        }
        // A lone "-" counts as a file name; other arguments that start with a dash must be known
        // options.
        if (name.rfind("-", 0) != 0 || name == "-") {
            // The first file goes to o.file in a race as well, and the further ones to raceFiles
            // in the order given, which RunRace joins again into one list.
            if (o.file && racing) {
                o.raceFiles.push_back(name);
                continue;
            }
            if (o.file) {
                return Refuse("more than one scene file given: " + *o.file + " and " + name);
            }
            o.file = name;
            continue;
        }
        if (!IsValueOption(name)) {
            return Refuse("unknown option " + name);
        }
        // "--save --design" is a forgotten path, not a file named --design.
        if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0) {
            return Refuse(name + " needs " + ValueHint(name));
        }
        // Moves past the value, so the loop does not take it for a file or an option. Only a
        // leading "--" was refused above, so a negative number such as -0.5 can be a value.
        const std::string& value = arguments[++i];
        bool good = true;
        float number = 0;
        optimizeOnly = optimizeOnly || name == "--objective" || name == "--budget" ||
                       name == "--seed" || name == "--islands" || name == "--algorithm" ||
                       name == "--keep";
        if (name == "--ticks") {
            // The mark is set even when the reading fails, which does no harm: the test after the
            // chain then refuses everything. The same holds for the other branches, which store
            // first and are judged later.
            good = ReadInt(value, 0, kIntMax, o.ticks);
            o.ticksGiven = true;
        } else if (name == "--speed") {
            good = ReadInt(value, 0, kMaxSubStepSetting, o.subStepSetting);
            o.speedGiven = true;
        } else if (name == "--friction") {
            good = ReadFloat(value, kFrictionRange, o.friction);
            o.frictionGiven = true;
        } else if (name == "--stiffness") {
            good = ReadFloat(value, kStiffnessRange, o.stiffness);
            o.stiffnessGiven = true;
        } else if (name == "--gravity") {
            good = ReadFloat(value, kGravityRange, o.gravity);
            o.gravityGiven = true;
        } else if (name == "--rate") {
            // Read into a plain float because o.rate is optional: left empty, it tells RaceScene
            // to keep the design's own rate.
            good = ReadFloat(value, kRateRange, number);
            o.rate = number;
        } else if (name == "--grab") {
            GrabOption grab;
            good = ReadGrab(value, grab);
            o.grab = grab;
        } else if (name == "--every") {
            good = ReadInt(value, 1, kIntMax, o.every);
        } else if (name == "--threads") {
            int threads = 1;
            good = ReadInt(value, 1, kMaxRunnerThreads, threads);
            o.threads = threads;
        } else if (name == "--objective") {
            // "O,effort": the objective weighed against the muscles' effort.
            const std::string suffix = ",effort";
            // "height,effort" has 13 characters and the ending 7, so the first 6, "height", go on
            // to ReadObjective. The size must be larger than the ending's: a bare ",effort" is not
            // cut, matches no objective and is refused.
            o.effort = value.size() > suffix.size() &&
                       value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0;
            good = ReadObjective(o.effort ? value.substr(0, value.size() - suffix.size()) : value,
                                 o.objective);
        } else if (name == "--budget") {
            good = ReadWhole(value, kMinOptimizeBudget, kMaxOptimizeBudget, o.budget);
        } else if (name == "--seed") {
            long long seed = 0;
            // Read as a long long because the limit, 2 to the 32nd less one, is beyond a 32-bit
            // int; the range makes the cast to a 32-bit unsigned keep the value.
            good = ReadWhole(value, 0, 4294967295LL, seed);
            o.seed = static_cast<unsigned>(seed);
        } else if (name == "--keep") {
            good = !value.empty();
            o.keepDir = value;
        } else if (name == "--track") {
            good = value == "arena" || value == "long";
            // Anything but "long" becomes the arena here, but a word that is neither has already
            // set `good` to false.
            o.track = value == "long" ? TrackShape::Long : TrackShape::Arena;
        } else if (name == "--islands") {
            good = ReadInt(value, 1, kMaxIslands, o.islands);
        } else if (name == "--algorithm") {
            const std::optional<TimingAlgorithm> algorithm = TimingAlgorithmNamed(value);
            good = algorithm.has_value();
            // An unknown name leaves the default in place, so that an empty optional is never
            // read.
            o.algorithm = algorithm.value_or(o.algorithm);
            algorithmGiven = true;
        } else if (name == "--frames") {
            good = !value.empty();
            o.framesDir = value;
        } else if (name == "--gif") {
            good = !value.empty();
            o.gifPath = value;
        } else if (name == "--save") {
            good = !value.empty();
            o.saveTo = value;
        } else if (name == "--html") {
            good = !value.empty();
            o.htmlPath = value;
        } else {
            // Reached by --connect, the one name in IsValueOption without a branch of its own.
            good = ReadFloat(value, kConnectRange, number);
            o.connectRadius = number;
        }
        if (!good) {
            // One refusal serves all the branches, with the same hint that a missing value gets.
            return Refuse("bad value for " + name + ": '" + value + "' (" + ValueHint(name) + ")");
        }
    }
    if (o.metrics && o.design) {
        return Refuse("--metrics measures a run, and --design does not play");
    }
    if (o.gifPath && o.design) {
        return Refuse("--gif records a run, and --design does not play");
    }
    // Comes before the rules for --optimize, so that both together get the race's message, and a
    // race that passes has o.optimize false below.
    if (o.race) {
        const std::optional<std::string> refused = RaceRefusal(o);
        if (refused) {
            return Refuse(*refused);
        }
    }
    if (o.optimize) {
        if (!o.saveTo) {
            return Refuse("--optimize needs --save OUT.sv2 for the best design");
        }
        // --every is judged by its value, not by whether it was given, so --every 1 passes.
        if (o.design || o.metrics || o.gifPath || o.framesDir || o.grab || o.quiet ||
            o.every != 1) {
            return Refuse("--optimize plays many runs and prints its progress: --design, "
                          "--metrics, --gif, --frames, --grab, --every and --quiet do not apply");
        }
        // Any --algorithm is refused here, nsga2 itself included, because the test asks only
        // whether the option was given.
        if (o.effort && algorithmGiven) {
            return Refuse("--algorithm does not go with --objective O,effort, which searches "
                          "with nsga2");
        }
        if (o.ticksGiven && o.ticks < 1) {
            return Refuse("--optimize needs --ticks of 1 or more");
        }
        // A search has its own default length in place of the single run's. ticksGiven is needed
        // to tell an unset length from --ticks 1, which is kept.
        if (!o.ticksGiven) {
            o.ticks = kDefaults.OptimizeTicks;
        }
    } else if (optimizeOnly) {
        // Also catches these options beside --race, since RaceRefusal does not look for them.
        return Refuse("--objective, --budget, --seed, --islands, --algorithm, --rate-too, "
                      "--upright and --keep need --optimize");
    }
    return result;
}

// Puts a file's settings under the command line's: an option that was given wins, then the file's
// value, then the default already in `options`. With --friction given and a file that holds
// friction and gravity, only the gravity is taken over. Works on a copy, so the caller's options
// stay as parsed, and the "given" marks are not changed. RunRace does not call this, which is how
// designs in a race share the same settings.
RunnerOptions WithFileSettings(RunnerOptions options, const PanelSettings& file) {
    // The file's values lie within the options' ranges: the JSON reader takes the same ones.
    static_assert(kJsonSpeedRange.hi == kMaxSubStepSetting && kJsonStiffnessRange.hi == 1000 &&
                  kJsonGravityRange.lo == -1 && kJsonGravityRange.hi == 1);
    // Asks for the mark and not for a value that differs from the default, so that an option given
    // at its default value still wins over the file.
    if (file.SubStepSetting && !options.speedGiven) {
        options.subStepSetting = *file.SubStepSetting;
    }
    if (file.Friction && !options.frictionGiven) {
        options.friction = *file.Friction;
    }
    if (file.LinkStiffness && !options.stiffnessGiven) {
        options.stiffness = *file.LinkStiffness;
    }
    if (file.Gravity && !options.gravityGiven) {
        options.gravity = *file.Gravity;
    }
    return options;
}
