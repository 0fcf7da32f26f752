#pragma once

// The command line of brusvit-sim.

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kRunnerUsage =
    "usage: brusvit-sim [FILE.sv2] [--ticks N] [--speed N] [--friction F] [--stiffness S] "
    "[--gravity G] [--rate R] [--grab I,X,Y] [--every K] [--frames DIR] [--design] "
    "[--save OUT.sv2] [--connect R]";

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
    bool design = false;
    std::optional<std::string> saveTo;
    std::optional<float> connectRadius;
    bool help = false;
};

struct ParsedOptions {
    bool ok = false;
    std::string message; // why the command line was refused
    RunnerOptions options;
};

// Reads the arguments after the program name. Numbers must be whole texts in the C locale.
ParsedOptions ParseRunnerOptions(const std::vector<std::string>& arguments);
