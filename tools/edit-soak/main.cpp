// edit-soak: random editing on one scene as the window performs it, every operation checked
// (tests/unit/soak_operations.h), for ten million operations unless told otherwise.
//   edit-soak [--ops N] [--seed S] [--walk-every K] [--costly-every K]
//             [--point-cap N] [--history-steps N] [--history-bytes B]
// Progress goes to stderr. Exit status: 0 every check held, 1 an invariant broke (the seed, the
// step and the operations that led there are printed), 2 a bad command line.

#include "soak_operations.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kBroken = 1;
constexpr int kBadCommandLine = 2;

constexpr const char* kUsage =
    "usage: edit-soak [--ops N] [--seed S] [--walk-every K] [--costly-every K]\n"
    "                 [--point-cap N] [--history-steps N] [--history-bytes B]\n"
    "  --ops N            operations to run (default 10000000)\n"
    "  --seed S           the generator's seed (default 1)\n"
    "  --walk-every K     walk the whole undo history every K operations\n"
    "                     (default 100; 0: only at the end)\n"
    "  --costly-every K   load and save the design's file image, and compare the design\n"
    "                     with the history's, every K operations (default 1; 0: only at\n"
    "                     the end)\n"
    "  --point-cap N      favour deletions above N points and 2 N links (default 200)\n"
    "  --history-steps N  the undo history's step bound (default the window's, 500)\n"
    "  --history-bytes B  the undo history's byte budget (default the window's)\n";

// Accepts plain decimal digits and nothing else. from_chars skips no leading spaces and takes no
// sign for an unsigned type, and it stops at the first character that doesn't fit, so "12x" leaves
// ptr on the x and fails the ptr == end test. A number too large for 64 bits comes back as an
// error. With "12x" the 12 has already been stored in value, so a caller must not use value after
// false.
bool ReadCount(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && ptr == end;
}

// Returns the exit status, so that main can print the message and leave in one return statement.
int BadCommandLine(const std::string& message) {
    std::fprintf(stderr, "edit-soak: %s\n%s", message.c_str(), kUsage);
    return kBadCommandLine;
}

// %llu needs exactly unsigned long long, while std::uint64_t is unsigned long on some platforms; a
// variadic call would not convert it.
unsigned long long Wide(std::uint64_t value) {
    return static_cast<unsigned long long>(value);
}

void PrintSummary(const soak::EditSoak& run, std::uint64_t seed, double seconds) {
    const soak::SoakCounts& counts = run.Counts();
    std::fprintf(stderr, "edit-soak: seed %llu, %llu operations passed in %.1f s\n", Wide(seed),
                 Wide(run.StepCount()), seconds);
    // k serves both as the Op value to name and as the index into counts.operations, so the Op
    // values must run from 0 to kOpCount - 1 without gaps.
    for (int k = 0; k < soak::kOpCount; ++k) {
        std::fprintf(stderr, "  %-15s %llu\n", soak::OpName(static_cast<soak::Op>(k)),
                     Wide(counts.operations[static_cast<std::size_t>(k)]));
    }
    std::fprintf(stderr,
                 "  history: %llu steps recorded, %llu dropped, %llu undone, %llu redone, "
                 "%llu walks\n"
                 "  made: %llu points, %llu chain links, %llu muscles; %llu beeps\n"
                 "  stale after an operation: HotPoint %llu, HotLink %llu, SelectedLink %llu, "
                 "HeldPoint %llu\n"
                 "  largest: %d points, %d links, %d polygon corners\n",
                 Wide(counts.recordedSteps), Wide(counts.droppedSteps), Wide(counts.undone),
                 Wide(counts.redone), Wide(counts.historyWalks), Wide(counts.pointsAdded),
                 Wide(counts.linksAdded), Wide(counts.musclesMade), Wide(counts.beeps),
                 Wide(counts.staleHotPoint), Wide(counts.staleHotLink),
                 Wide(counts.staleSelectedLink), Wide(counts.staleHeldPoint), counts.mostPoints,
                 counts.mostLinks, counts.mostCorners);
}

} // namespace

// Runs in three stages: read the options, step the soak until the requested count is reached, then
// let Finish make the closing checks. The summary is printed only if all of that passed.
int main(int argc, char** argv) {
    std::uint64_t operations = 10000000;
    std::uint64_t walkEvery = 100;
    std::uint64_t costlyEvery = 1;
    std::uint64_t pointCap = 200;
    std::uint64_t historySteps = kDefaultHistorySteps;
    std::uint64_t historyBytes = kDefaultHistoryBytes;
    soak::SoakOptions options;
    for (int k = 1; k < argc; ++k) {
        const std::string name = argv[k];
        if (name == "--help" || name == "-h") {
            // Help that was asked for goes to stdout with status 0, whereas a bad command line
            // prints the same text to stderr. Arguments after --help are not looked at.
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Points at the variable the option sets, so that one piece of code below parses every
        // value. The seed goes straight into options; the others wait in 64-bit locals and are
        // cast after the loop. An option given twice keeps its last value.
        std::uint64_t* target = nullptr;
        if (name == "--ops") {
            target = &operations;
        } else if (name == "--seed") {
            target = &options.seed;
        } else if (name == "--walk-every") {
            target = &walkEvery;
        } else if (name == "--costly-every") {
            target = &costlyEvery;
        } else if (name == "--point-cap") {
            target = &pointCap;
        } else if (name == "--history-steps") {
            target = &historySteps;
        } else if (name == "--history-bytes") {
            target = &historyBytes;
        } else {
            return BadCommandLine("unknown option " + name);
        }
        // The bounds test must come first: argv[argc] is a null pointer, from which no std::string
        // may be made.
        if (k + 1 >= argc || !ReadCount(argv[k + 1], *target)) {
            return BadCommandLine(name + " needs a whole number");
        }
        // Steps over the value just read, or the next round would take it for an option name.
        ++k;
    }
    // Checked before the casts to int below, which would change a larger value. 0 passes, as it
    // has a meaning of its own here.
    if (walkEvery > static_cast<std::uint64_t>(INT32_MAX) ||
        costlyEvery > static_cast<std::uint64_t>(INT32_MAX)) {
        return BadCommandLine("--walk-every and --costly-every take at most 2147483647");
    }
    options.historyWalkEvery = static_cast<int>(walkEvery);
    options.costlyCheckEvery = static_cast<int>(costlyEvery);
    options.pointCap = static_cast<int>(pointCap);
    // The link cap has no option of its own; the default 200 points give 400 links.
    options.linkCap = static_cast<int>(2 * pointCap);
    options.historySteps = static_cast<std::size_t>(historySteps);
    options.historyBytes = static_cast<std::size_t>(historyBytes);

    // Printed before the first operation, so the seed is known even if the run ends in a crash.
    std::fprintf(stderr, "edit-soak: seed %llu, %llu operations\n", Wide(options.seed),
                 Wide(operations));
    using Clock = std::chrono::steady_clock;
    // A steady clock never goes backwards, so setting the system time doesn't disturb the
    // intervals.
    const Clock::time_point start = Clock::now();
    Clock::time_point reported = start;
    const auto seconds = [&](Clock::time_point now) {
        return std::chrono::duration<double>(now - start).count();
    };

    soak::EditSoak run(options);
    // Ends only because Step advances StepCount. With --ops 0 the body is skipped and Finish still
    // runs.
    while (run.StepCount() < operations) {
        if (!run.Step()) {
            std::fprintf(stderr, "\n%s", run.Failure().c_str());
            return kBroken;
        }
        // The clock is read now and then only, so that it costs nothing per operation.
        if (run.StepCount() % 4096 == 0) {
            const Clock::time_point now = Clock::now();
            // Tested only at multiples of 4096 operations, so two seconds is the least gap, not
            // the exact one: at 1000 operations a second a line appears about every 4.1 seconds. A
            // run of fewer than 4096 operations prints no progress.
            if (now - reported >= std::chrono::seconds(2)) {
                reported = now;
                const Scene& scene = run.CurrentScene();
                std::fprintf(stderr,
                             "edit-soak: %llu / %llu operations, %.0f s, %d points, %d links, "
                             "%zu undo steps\n",
                             Wide(run.StepCount()), Wide(operations), seconds(now),
                             scene.design.Points.count(), scene.design.Links.count(),
                             run.History().UndoCount());
            }
        }
    }
    // Can fail even though every step passed: with --walk-every 0 or --costly-every 0 those checks
    // are left to the end.
    if (!run.Finish()) {
        std::fprintf(stderr, "\n%s", run.Failure().c_str());
        return kBroken;
    }
    // The time is taken after Finish, so it includes the closing checks.
    PrintSummary(run, options.seed, seconds(Clock::now()));
    return 0;
}
