#pragma once

// The crash-recovery file: while the program runs, the window writes the design now and then to
// a file of its own in a per-user state folder, so that a run which ends without saving (a crash,
// a killed process, a power cut) leaves the design behind for the next start to offer.
//
// Each run owns "recovery-<pid>.sv2" and holds an advisory lock (flock) on "recovery-<pid>.lock"
// beside it for its whole life. The lock, not the process id, tells a live run from an ended one:
// the kernel drops it when the process ends however it ends, so a reused process id never makes
// a dead run look alive. A recovery file whose lock file is missing or can be locked belongs to a
// run that ended without removing it. A file a dead run left under the process id a new run
// receives is renamed to "recovery-<pid>-<n>.sv2" when that run starts, so it is offered rather
// than overwritten. A run that offers an ended run's file holds that file's lock while it asks
// (RecoveryClaim), so a run started at the same moment passes it over.
//
// Nothing here throws or blocks on a foreign file; failures come back as Russian messages.

#include "ProjectFile.h"
#include "scene/Scene.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The most recovery files OrphanedRecoveryFiles returns: the newest ones, so that a folder
// filled with thousands of files costs a bounded amount of memory.
inline constexpr std::size_t kMaxOrphanedRecoveryFiles = 100;

// The recovery folder for these environment values: XDG_STATE_HOME/brusvit when that variable
// is set to an absolute path, otherwise HOME/.local/state/brusvit when HOME is absolute, otherwise
// none. An empty or relative XDG_STATE_HOME counts as unset, so that a stray value never puts the
// file under the working folder. A pure function of its arguments, so that the rule is testable
// without touching the environment.
std::optional<std::filesystem::path> RecoveryFolder(const char* xdgStateHome, const char* home);

// RecoveryFolder for this process's XDG_STATE_HOME and HOME.
std::optional<std::filesystem::path> RecoveryFolderFromEnvironment();

// One run's recovery file, alive from start to exit. Construction makes the folder (mode 0700
// for every folder it creates), takes the run's lock and moves aside a file a dead run left under
// the same process id. A lock that another run is only testing is tried again for about a tenth
// of a second, never waited on without bound. When any of that fails the session is inactive: it
// writes and deletes nothing, and message() says once why, so that a missing recovery file never
// stops the program. Destruction releases and deletes the lock file but leaves the recovery file
// when there is one: that file is what a later start offers, so the window calls Remove() after a
// clean exit path (the design was saved or deliberately discarded) and not otherwise.
class RecoverySession {
  public:
    // A session in RecoveryFolderFromEnvironment() for this process.
    RecoverySession();
    // A session in `folder` (none: inactive) for the run with process id `pid`; tests give
    // several sessions in one process different ids to stand for different runs.
    RecoverySession(const std::optional<std::filesystem::path>& folder, pid_t pid);
    ~RecoverySession();
    RecoverySession(const RecoverySession&) = delete;
    RecoverySession& operator=(const RecoverySession&) = delete;

    // Whether the folder exists and the lock is held, so that Write can work.
    bool active() const { return lock_ >= 0; }
    // Russian: why the session is inactive; empty when it is active.
    const std::string& message() const { return message_; }
    // The paths this run owns (empty when no folder was found).
    const std::filesystem::path& recoveryFile() const { return recoveryFile_; }
    const std::filesystem::path& lockFile() const { return lockFile_; }

    // Saves the design to the recovery file through SavePrivateProjectFile (mode 0600), so that
    // the file is always either the previous whole design or the new one. Anything but a regular
    // file or folder found under the recovery file's name (a symbolic link planted there) is
    // deleted first, so that the save never writes through it to a file outside the folder. On
    // failure the failure is SaveProjectFile's; an inactive session writes nothing and fails with
    // an empty reason, its reason having been given by message().
    SaveResult Write(const Scene& scene);

    // Deletes the recovery file, keeping the lock; a later Write makes it again. True when no
    // recovery file remains (also when there was none or the session is inactive).
    bool Remove();

  private:
    std::filesystem::path recoveryFile_;
    std::filesystem::path lockFile_;
    std::string message_;
    int folder_ = -1; // the folder, opened, so that the lock file is deleted where it was made
    int lock_ = -1;
};

// The recovery files in `folder` that runs which have ended left behind, newest first by
// modification time, ties by name; at most kMaxOrphanedRecoveryFiles. The file of run `ownPid`,
// files whose lock another run holds and files whose lock file is not a regular file (so that
// no one can tell whether their run is alive) are left out, and so is anything that is not a
// regular file named like a recovery file: a symbolic link, folder or FIFO of such a name is looked
// at with lstat only, never opened. Lock files are tested without waiting and released at once;
// those of ended runs are deleted on the way. A missing or unreadable folder gives none.
// Create this run's RecoverySession first, so that a file left under this run's own process id
// has been moved aside and is offered too.
std::vector<std::filesystem::path> OrphanedRecoveryFiles(const std::filesystem::path& folder,
                                                         pid_t ownPid);

// A recovery file an ended run left, held by this run while it offers it, so that two runs
// started at the same moment never both offer it: the claim holds the lock of the file's ended
// run, which every other run tests before it offers the file. Released by Remove, or by
// destruction, which leaves the file to be offered again (also when this run dies meanwhile).
class RecoveryClaim {
  public:
    RecoveryClaim(std::filesystem::path file, int folder, int lock)
        : file_(std::move(file)), folder_(folder), lock_(lock) {}
    ~RecoveryClaim();
    RecoveryClaim(const RecoveryClaim&) = delete;
    RecoveryClaim& operator=(const RecoveryClaim&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Deletes the file and its lock file, after the user has declined it or it was loaded; true
    // when the file is gone. The claim is released.
    bool Remove();

  private:
    void Release();

    std::filesystem::path file_;
    int folder_ = -1;
    int lock_ = -1;
};

// The newest of OrphanedRecoveryFiles(folder, ownPid) that no other run has claimed, claimed for
// this run; none when there is none.
std::unique_ptr<RecoveryClaim> ClaimOrphanedRecoveryFile(const std::filesystem::path& folder,
                                                         pid_t ownPid);

// Deletes an offered recovery file and its lock file, after the user has declined it or it was
// loaded. Nothing is deleted while another run holds the lock, nor when `file` is not a regular
// file named like a recovery file; a symbolic link is never followed. True when the file is gone.
bool RemoveRecoveryFile(const std::filesystem::path& file);
