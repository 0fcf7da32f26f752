#pragma once

// The names and locks of the recovery files, shared by the session, the listing and the claim:
// "recovery-<pid>.sv2" with "recovery-<pid>.lock" beside it, a run's advisory lock (flock) on
// which tells a live run from an ended one.

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace recovery {

inline constexpr std::string_view kPrefix = "recovery-";
inline constexpr std::string_view kRecoverySuffix = ".sv2";
inline constexpr std::string_view kLockSuffix = ".lock";

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_;
};

// Whether `name` is "recovery-<id><suffix>" with <id> a process id, optionally "-<counter>".
bool NamedLikeOurs(std::string_view name, std::string_view suffix);
// The lock file's name for a recovery file's name.
std::string LockNameFor(std::string_view recoveryName);
// "recovery-<pid>.sv2", or "recovery-<pid>-<aside>.sv2".
std::string RecoveryName(pid_t pid, int aside = 0);
int OpenFolder(const std::filesystem::path& folder);
// Deletes `name` in `folder` only while it is still the file open as `fd`, so that a lock file
// someone has replaced in the meantime is left to its new owner.
void UnlinkIfSame(int folder, const std::string& name, int fd);

enum class LockState { Held, Busy, Missing, Failed };

struct LockAttempt {
    LockState state = LockState::Failed;
    int error = 0; // errno when Failed
    int fd = -1;   // open and locked when Held; the caller closes it
};

// Takes the lock on `name` in `folder` without waiting. `create` makes a missing lock file;
// otherwise a missing one is reported as such. A lock file that is a link, FIFO or folder is
// never waited on (O_NOFOLLOW, O_NONBLOCK) and counts as Failed. A lock file deleted by someone
// else between opening and locking is opened again, so a held lock always has its name.
LockAttempt TryLock(int folder, const std::string& name, bool create, int attempts);

} // namespace recovery
