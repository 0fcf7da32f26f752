#pragma once

// Every file a run of brusvit-sim is to write, checked before the run starts, so that a run is
// never played (or a search run for minutes) only to find its result cannot be written. The
// files follow AtomicFile's rules, which the window's project files follow too: a missing file
// is made and a regular one replaced; a folder, a device, a FIFO, a socket, a read-only file or
// a folder that cannot take a new name is refused. The folders of --frames and --keep must be
// folders that can be written, or be makeable; the frame and generation files already in them
// that the run would replace follow the file rules.

#include "RunnerOptions.h"

#include <optional>
#include <string>

// Why an output of `options` cannot be written: "cannot write PATH: " and the system error's
// reason from the program's one table; none when every output can be.
std::optional<std::string> OutputProblem(const RunnerOptions& options);

// Makes the folder of --frames or --keep when missing; why it could not, or none.
std::optional<std::string> MakeOutputFolder(const std::string& folder);
