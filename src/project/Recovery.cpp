// The crash-recovery file on a POSIX file system: advisory locks tell live runs from ended ones.

#include "Recovery.h"
#include "RecoveryLocks.h"

#include "base/SystemErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recovery;

namespace {

namespace fs = std::filesystem;

// Files a dead run left under one process id that a start renames aside before giving up.
constexpr int kMaxAsideNames = 1000;

// Tries a start makes at its own lock; others hold it only for the moment a test takes.
constexpr int kLockAttempts = 50;

// The recovery file is opened without following links and locked without waiting, so three
// errors mean something of their own here; the others read as for every file.
std::string Reason(int error) {
    switch (error) {
    case ELOOP:
        return "это символическая ссылка";
    case EWOULDBLOCK:
        return "файл занят другой копией программы";
    case EINVAL:
        return "это не обычный файл";
    default:
        return SystemErrorText(error, true);
    }
}

std::string Inactive(const std::string& what) {
    return "Файл восстановления не ведётся: " + what + ".";
}

// Makes `folder` and any missing folder above it, each with mode 0700; 0 or an errno value.
int MakeFolders(const fs::path& folder) {
    fs::path prefix;
    for (const fs::path& part : folder) {
        prefix /= part;
        if (part.empty()) {
            continue; // after a trailing slash
        }
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// Clears this run's recovery file name at start: a regular file there is a dead run's (this run
// holds the lock) and is renamed to the first free "recovery-<pid>-<n>.sv2"; anything else but
// a folder is deleted.
void ClearOwnName(int folder, pid_t pid) {
    const std::string own = RecoveryName(pid);
    struct stat info {};
    if (::fstatat(folder, own.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) {
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        ::unlinkat(folder, own.c_str(), 0);
        return;
    }
    // The aside names of this pid belong to whoever holds this pid's lock, so no one else
    // makes them while we look for a free one.
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string aside = RecoveryName(pid, n);
        struct stat taken {};
        if (::fstatat(folder, aside.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
            ::renameat(folder, own.c_str(), folder, aside.c_str());
            return;
        }
    }
}

struct Candidate {
    struct timespec modified {};
    std::string name;
};

bool NewerFirst(const Candidate& a, const Candidate& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) {
        return a.modified.tv_sec > b.modified.tv_sec;
    }
    if (a.modified.tv_nsec != b.modified.tv_nsec) {
        return a.modified.tv_nsec > b.modified.tv_nsec;
    }
    return a.name < b.name;
}

void KeepNewest(std::vector<Candidate>& candidates) {
    std::sort(candidates.begin(), candidates.end(), NewerFirst);
    if (candidates.size() > kMaxOrphanedRecoveryFiles) {
        candidates.resize(kMaxOrphanedRecoveryFiles);
    }
}

class FolderListing {
  public:
    explicit FolderListing(int fd) : dir_(fd >= 0 ? ::fdopendir(fd) : nullptr) {
        if (fd >= 0 && dir_ == nullptr) {
            ::close(fd);
        }
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    DIR* get() const { return dir_; }

  private:
    DIR* dir_;
};

} // namespace

std::optional<fs::path> RecoveryFolder(const char* xdgStateHome, const char* home) {
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') {
        return fs::path(xdgStateHome) / "brusvit";
    }
    if (home != nullptr && home[0] == '/') {
        return fs::path(home) / ".local" / "state" / "brusvit";
    }
    return std::nullopt;
}

std::optional<fs::path> RecoveryFolderFromEnvironment() {
    return RecoveryFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

RecoverySession::RecoverySession() : RecoverySession(RecoveryFolderFromEnvironment(), ::getpid()) {}

RecoverySession::RecoverySession(const std::optional<fs::path>& folder, pid_t pid) {
    if (!folder) {
        message_ = Inactive("не найдена папка для него (HOME и XDG_STATE_HOME не заданы "
                            "абсолютными путями)");
        return;
    }
    recoveryFile_ = *folder / RecoveryName(pid);
    lockFile_ = *folder / LockNameFor(RecoveryName(pid));

    int error = MakeFolders(*folder);
    Descriptor opened(error == 0 ? OpenFolder(*folder) : -1);
    if (error == 0 && opened.get() < 0) {
        error = errno;
    }
    if (error != 0) {
        message_ =
            Inactive("не удалось создать папку «" + folder->string() + "»: " + Reason(error));
        return;
    }
    const LockAttempt lock =
        TryLock(opened.get(), lockFile_.filename().string(), true, kLockAttempts);
    if (lock.state != LockState::Held) {
        message_ = Inactive("не удалось заблокировать файл «" + lockFile_.string() +
                            "»: " + Reason(lock.error));
        return;
    }
    folder_ = opened.release();
    lock_ = lock.fd;
    ClearOwnName(folder_, pid);
}

RecoverySession::~RecoverySession() {
    if (lock_ >= 0) {
        UnlinkIfSame(folder_, lockFile_.filename().string(), lock_);
        ::close(lock_); // releases the lock
    }
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

SaveResult RecoverySession::Write(const Scene& scene) {
    if (!active()) {
        return {Failure{}};
    }
    const std::string name = recoveryFile_.filename().string();
    struct stat info {};
    if (::fstatat(folder_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        ::unlinkat(folder_, name.c_str(), 0);
    }
    return SavePrivateProjectFile(recoveryFile_.string(), scene);
}

bool RecoverySession::Remove() {
    if (!active()) {
        return true;
    }
    return ::unlinkat(folder_, recoveryFile_.filename().c_str(), 0) == 0 || errno == ENOENT;
}

std::vector<fs::path> OrphanedRecoveryFiles(const fs::path& folder, pid_t ownPid) {
    std::vector<Candidate> candidates;
    const FolderListing listing(OpenFolder(folder));
    if (listing.get() == nullptr) {
        return {};
    }
    const int fd = ::dirfd(listing.get());
    const std::string own = RecoveryName(ownPid);
    const std::string ownLock = LockNameFor(own);
    while (const struct dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (NamedLikeOurs(name, kLockSuffix) && name != ownLock) {
            // A lock file nobody holds is an ended run's: delete it while holding it.
            const std::string lockName(name);
            const LockAttempt lock = TryLock(fd, lockName, false, 1);
            if (lock.state == LockState::Held) {
                UnlinkIfSame(fd, lockName, lock.fd);
                ::close(lock.fd);
            }
            continue;
        }
        if (!NamedLikeOurs(name, kRecoverySuffix) || name == own) {
            continue;
        }
        Candidate candidate;
        candidate.name = name;
        struct stat info {};
        if (::fstatat(fd, candidate.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        const std::string lockName = LockNameFor(name);
        const LockAttempt lock = TryLock(fd, lockName, false, 1);
        if (lock.state == LockState::Held) {
            UnlinkIfSame(fd, lockName, lock.fd);
            ::close(lock.fd);
        } else if (lock.state != LockState::Missing) {
            continue; // held by a live run, or a lock file that cannot be judged
        }
        candidate.modified = info.st_mtim;
        candidates.push_back(std::move(candidate));
        if (candidates.size() >= 2 * kMaxOrphanedRecoveryFiles) {
            KeepNewest(candidates);
        }
    }
    KeepNewest(candidates);
    std::vector<fs::path> files;
    files.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        files.push_back(folder / candidate.name);
    }
    return files;
}

bool RemoveRecoveryFile(const fs::path& file) {
    const std::string name = file.filename().string();
    if (!NamedLikeOurs(name, kRecoverySuffix)) {
        return false;
    }
    const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const Descriptor folder(OpenFolder(parent));
    if (folder.get() < 0) {
        return false;
    }
    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(info.st_mode)) {
        return false;
    }
    // Holding the lock while deleting keeps a run starting under the same process id from
    // making its own file in between.
    const std::string lockName = LockNameFor(name);
    const LockAttempt lock = TryLock(folder.get(), lockName, true, 1);
    if (lock.state != LockState::Held) {
        return false;
    }
    const Descriptor held(lock.fd);
    const bool removed = ::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT;
    UnlinkIfSame(folder.get(), lockName, held.get());
    return removed;
}
