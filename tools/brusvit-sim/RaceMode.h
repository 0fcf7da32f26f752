#pragma once

// brusvit-sim --race: every design given plays at the same settings from Play, side by side,
// and the runner prints them ranked (RaceOutput.h), and on request their lanes as one animation.

#include "RunnerOptions.h"

#include <optional>
#include <string>

// Why a command line with --race is refused, or nothing when a race takes it.
std::optional<std::string> RaceRefusal(const RunnerOptions& options);

// Plays the race; the exit status as for a single run: 2 a file that cannot be read, 1 a design
// that cannot play or an output that cannot be written. Every file is read and every design
// started before anything is written.
int RunRace(const RunnerOptions& options);
