#pragma once

// The command line of brusvit-sim.

#include "base/Failure.h"
#include "optimize/TimingOptimizer.h"
#include "optimize/TimingRun.h"
#include "scene/Defaults.h"
#include "sim/Arena.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

// The usage text --help prints, with the defaults and ranges the options have.
std::string RunnerUsage();

// The numbers the options accept. Each range holds every value the window's controls can set
// (the friction bar and box, the stiffness bar, the gravity and muscle-rate bars, the pointer
// over the arena) and reaches further where the simulation still stays finite: the default
// block keeps finite values through 1000 ticks at the fastest speed with any of these bounds.
struct NumberRange {
    float lo;
    float hi;
};
// The bar reaches down to 0.8025; a typed friction of 0.9 or more is taken up to the largest
// single. Much below 1 a contact throws a point far outside the arena.
inline constexpr NumberRange kFrictionRange{0.8f, std::numeric_limits<float>::max()};
// The bar gives 0 to 30; at 1000 a link corrects only about a thousandth of its stretch per
// sub-step.
inline constexpr NumberRange kStiffnessRange{0, 1000};
// The bar gives -0.002 to 0.002, a five-hundredth of these bounds.
inline constexpr NumberRange kGravityRange{-1, 1};
// The bar gives -0.05 to 0.05; at 1 a muscle already swings once in about six sub-steps.
inline constexpr NumberRange kRateRange{-1, 1};
// Each coordinate of a grab's target: the arena is 130 by 99, the window's pointer stays near it.
inline constexpr NumberRange kGrabRange{-1000, 1000};
inline constexpr NumberRange kConnectRange{1, 120};
// Threads beyond the cores only take turns; the bound keeps a typing error from starting
// thousands.
inline constexpr int kMaxRunnerThreads = 1024;

// The runs an optimisation may play; without --budget, kDefaults.OptimizeBudget, and without
// --ticks each is kDefaults.OptimizeTicks long.
inline constexpr long long kMinOptimizeBudget = 2;
inline constexpr long long kMaxOptimizeBudget = 100000000;

// More islands than this would hold only a few candidates each even at the largest budget's
// pace; the bound keeps a typing error from starting thousands of threads.
inline constexpr int kMaxIslands = 256;

struct GrabOption {
    int point = 0;
    float x = 0;
    float y = 0;
};

struct RunnerOptions {
    std::optional<std::string> file; // .sv2 or JSON; without one, the default scene of start-up
    int ticks = 1;
    int subStepSetting = kDefaults.SubStepSetting; // --speed, the speed box: N + 1 sub-steps
    float friction = kDefaults.Friction;
    float stiffness = kDefaults.LinkStiffness;
    float gravity = kDefaults.Gravity;
    std::optional<float> rate; // without one, the rate of the file (0 for the default scene)
    std::optional<GrabOption> grab;
    int every = 1;
    std::optional<std::string> framesDir;
    std::optional<std::string> gifPath; // the animation of the printed ticks
    bool design = false;
    std::optional<std::string> saveTo;
    std::optional<std::string> htmlPath; // the design in the browser player's page
    std::optional<float> connectRadius;
    std::optional<int> threads; // without one, every core the machine has
    bool metrics = false;       // the locomotion metrics as JSON after the run
    bool quiet = false;         // no CSV: neither the states nor the design listing
    bool help = false;
    bool version = false;
    bool ticksGiven = false;
    // Which of the panel's settings the command line gave: the others come from a JSON file
    // that holds them, else from the defaults above.
    bool speedGiven = false;
    bool frictionGiven = false;
    bool stiffnessGiven = false;
    bool gravityGiven = false;
    TrackShape track = TrackShape::Arena; // --track

    bool optimize = false; // searches the muscle timing instead of printing a run
    TimingObjective objective = TimingObjective::Right; // --objective
    long long budget = kDefaults.OptimizeBudget;
    unsigned seed = 0;
    bool rateToo = false;
    int islands = TimingSearchOptions{}.islands;
    bool upright = false;
    bool effort = false;                // --objective O,effort
    std::optional<std::string> keepDir; // --keep: each generation's best design
    TimingAlgorithm algorithm = TimingSearchOptions{}.algorithm;

    // --race: `file` and these play side by side and are ranked (RaceMode.h).
    bool race = false;
    std::vector<std::string> raceFiles; // the designs after the first, in the order given
};

// Its failure says why the command line was refused.
struct ParsedOptions : Outcome {
    RunnerOptions options;
};

// The options with the settings of a JSON file in place of those the command line left out.
struct PanelSettings;
RunnerOptions WithFileSettings(RunnerOptions options, const PanelSettings& file);

// Reads the arguments after the program name. Numbers must be whole texts in the C locale and
// lie in their option's range; a value that is missing or starts with "--" is refused, so an
// option never takes the next option as its value.
ParsedOptions ParseRunnerOptions(const std::vector<std::string>& arguments);
