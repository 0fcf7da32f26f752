#pragma once

// The temporary files AtomicFile writes beside their targets, named ".brusvit-PID-N.tmp" after
// the process that made them. A process that a signal ends, or that is killed outright, would
// leave them behind; two things keep them from piling up:
//
// - every temporary file is listed, while it is open, in a fixed table that a signal handler
//   can walk without allocating, so that SIGINT, SIGTERM or SIGHUP removes them before the
//   program ends;
// - the first write of a process into a folder removes the temporary files there whose process
//   no longer runs (kill(PID, 0) says none has that id). A live process with the id, even an
//   unrelated one, keeps them until a later write, so no file of a running writer is removed.

#include <string>

// The name of the temporary file `counter` of this process in the folder `folderPrefix` ("" for
// the working folder, else the folder with its trailing slash).
std::string TemporaryFileName(const std::string& folderPrefix, unsigned counter);

// Lists `path` for RemoveTemporaryFilesNow; the slot it took, or -1 when the table is full or the
// path too long (the file is then left to the sweep of a later run).
int ListTemporaryFile(const std::string& path);
// Takes the file out of the table, before it is renamed or removed.
void UnlistTemporaryFile(int slot);
// Whether a signal has started ending the program: a file made after that is removed at once.
bool EndingBySignal();

// Removes every listed temporary file. Async-signal-safe: it only reads the table and unlinks.
void RemoveTemporaryFilesNow();

// The signal handler for SIGINT, SIGTERM and SIGHUP: removes the listed temporary files, then
// ends the program by the signal's default action, so its parent sees how it ended.
extern "C" void RemoveTemporaryFilesAndEnd(int signal);

// Installs RemoveTemporaryFilesAndEnd for SIGINT, SIGTERM and SIGHUP, leaving any of them that
// is ignored (a run started with nohup keeps ignoring SIGHUP).
void RemoveTemporaryFilesOnSignals();

// Removes, once per folder for the life of the process, the temporary files in `folder` ("." for
// the working folder) that processes which no longer run left there.
void SweepDeadTemporaryFiles(const std::string& folder);
