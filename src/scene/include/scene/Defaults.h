#pragma once

// The settings everything starts from: a fresh window's panel shows them, and the runner, the
// optimiser and the benchmarks play at them unless told otherwise. The runner's usage text
// prints them from here.

// The pace of the animation timer. Its 1 ms interval was delivered at the resolution of the
// system clock, about 64 ticks per second, and the speed setting was chosen for that pace; a
// faster timer would make every mechanism run many times faster than it was built to.
inline constexpr int kTicksPerSecond = 64;

struct DefaultSettings {
    float Friction = 2;      // the friction box's first text
    float LinkStiffness = 1; // the stiffness box's first text
    // What the gravity bar gives at its start, 60 of 100: (60 - 100 / 2) / 25000.
    float Gravity = 0.0004f;
    int SubStepSetting = 10; // the speed box's first text: a tick runs N + 1 sub-steps

    // The muscle-timing search: the ticks each candidate plays and the runs it may play.
    int OptimizeTicks = 512;
    long long OptimizeBudget = 2000;
};

inline constexpr DefaultSettings kDefaults{};
