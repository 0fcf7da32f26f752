#pragma once

// The command line of brusvit-sim.

#include "base/Failure.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kRunnerUsage =
    "usage: brusvit-sim [FILE.sv2] [options]; without a file, the default block\n"
    "  --ticks N        ticks to run, 0 or more (1)\n"
    "  --speed N        sub-steps per tick less one, 0 to 32767 (10)\n"
    "  --friction F     0.8 or more (2); 999999 makes points stick to the edges\n"
    "  --stiffness S    0 to 1000 (1)\n"
    "  --gravity G      -1 to 1 (0.0004)\n"
    "  --rate R         the muscle clock per sub-step, -1 to 1 (the file's, else 0)\n"
    "  --grab I,X,Y     holds point I of the scene toward X,Y, each from -1000 to 1000\n"
    "  --every K        prints every K-th tick, 1 or more (1)\n"
    "  --frames DIR     writes a PNG of the scene view for every printed tick\n"
    "  --gif OUT.gif    writes the printed ticks' scene views as one looping animation,\n"
    "                   each frame shown for the ticks until the next (K/64 s)\n"
    "  --design         prints the design instead of playing it\n"
    "  --save OUT.sv2   writes the design as a project file\n"
    "  --connect R      first replaces all links by those within radius R, 1 to 120\n"
    "  --threads N      threads for the simulation, 1 to 1024 (all cores); the output is\n"
    "                   the same for every N\n"
    "  --metrics        prints the run's locomotion metrics as one JSON object at the end\n"
    "  --quiet          prints no CSV (with --metrics, only the JSON)\n"
    "  --optimize       searches the muscles' phases (0 to 2 pi) and biases (0 to 1) for the\n"
    "                   timing that moves the design best over --ticks ticks (512) at the\n"
    "                   settings given, and saves the best design to --save, which it needs;\n"
    "                   a run is scored up to its first wall touch\n"
    "  --objective O    with --optimize: right, left, either (travel of the centre of mass)\n"
    "                   or height (of the highest point above the floor) (right)\n"
    "  --budget N       with --optimize: runs to play, 2 to 100000000 (2000)\n"
    "  --seed S         with --optimize: the search's seed, 0 to 4294967295 (0); the same\n"
    "                   seed and budget find the same design for every --threads\n"
    "  --rate-too       with --optimize: searches the muscle clock rate too, -0.05 to 0.05";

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

// The runs an optimisation may play, and the length of each when --ticks is not given.
inline constexpr long long kMinOptimizeBudget = 2;
inline constexpr long long kMaxOptimizeBudget = 100000000;
inline constexpr long long kDefaultOptimizeBudget = 2000;
inline constexpr int kDefaultOptimizeTicks = 512;

// What --objective names: the travel of the centre of mass, or the height reached.
enum class OptimizeObjective { Right, Left, Either, Height };

struct GrabOption {
    int point = 0;
    float x = 0;
    float y = 0;
};

struct RunnerOptions {
    std::optional<std::string> file; // without one, the default scene of start-up
    int ticks = 1;
    int speed = 10; // the speed box: N + 1 sub-steps per tick
    float friction = 2;
    float stiffness = 1;
    float gravity = 0.0004f;
    std::optional<float> rate; // without one, the rate of the file (0 for the default scene)
    std::optional<GrabOption> grab;
    int every = 1;
    std::optional<std::string> framesDir;
    std::optional<std::string> gifPath; // the animation of the printed ticks
    bool design = false;
    std::optional<std::string> saveTo;
    std::optional<float> connectRadius;
    std::optional<int> threads; // without one, every core the machine has
    bool metrics = false;       // the locomotion metrics as JSON after the run
    bool quiet = false;         // no CSV: neither the states nor the design listing
    bool help = false;
    bool ticksGiven = false;

    bool optimize = false; // searches the muscle timing instead of printing a run
    OptimizeObjective objective = OptimizeObjective::Right;
    long long budget = kDefaultOptimizeBudget;
    unsigned seed = 0;
    bool rateToo = false;
};

// Its failure says why the command line was refused.
struct ParsedOptions : Outcome {
    RunnerOptions options;
};

// Reads the arguments after the program name. Numbers must be whole texts in the C locale and
// lie in their option's range; a value that is missing or starts with "--" is refused, so an
// option never takes the next option as its value.
ParsedOptions ParseRunnerOptions(const std::vector<std::string>& arguments);
