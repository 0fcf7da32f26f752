#pragma once

// The exit statuses of brusvit-sim, one rule for a plain run and a search alike: what is wrong
// with the input is 2, what could not be written is 1. Both are found before the run starts
// wherever they can be, so a refused run leaves the disk as it was.

#include "base/Failure.h"

#include <string>

// The command line, or a design that cannot be read, cannot be played (fewer than two points
// or no link) or has no muscles for --optimize to time.
inline constexpr int kBadInput = 2;
// A file or the standard output that cannot be written, found before the run or during it.
inline constexpr int kRunFailed = 1;

inline constexpr const char* kCannotPlay =
    "cannot play: the scene needs at least two points and one link";

// "cannot write PATH: reason", the reason the program's own for a system error.
std::string CannotWriteText(const std::string& path, const Failure& failure);

// Standard output is fully buffered: a write that fails when the buffer fills leaves the error
// indicator set, with errno telling why, and later output goes nowhere either. True, with
// "cannot write the output" and the program's reason in `message`, once that has happened.
bool StandardOutputFailed(std::string& message);
