/*
 * Names recovery files and their lock files, and takes the advisory locks that show whether a run
 * is still alive. A lock counts as held only when the locked descriptor and the name in the folder
 * lead to the same file, because holders delete lock files while others may be opening them. A
 * holder therefore calls UnlinkIfSame first and closes the descriptor afterwards.
 */
#include "RecoveryLocks.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace recovery {

namespace {

bool AllDigits(std::string_view text) {
    // A process id or counter as the program writes it: no sign, no leading zero, 10 digits at
    // most, so that each number has exactly one name.
    if (text.empty() || text.size() > 10 || text[0] == '0') {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool NamedLikeOurs(std::string_view name, std::string_view suffix) {
    // With <= the id between prefix and suffix has at least one character, and the two cannot
    // overlap.
    if (name.size() <= kPrefix.size() + suffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::string_view id =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - suffix.size());
    // Both "42" and "42-3" pass; "42-", "042" and "4-2-1" do not, since each side of the first
    // dash must be a number.
    const std::size_t dash = id.find('-');
    if (dash == std::string_view::npos) {
        return AllDigits(id);
    }
    return AllDigits(id.substr(0, dash)) && AllDigits(id.substr(dash + 1));
}

std::string LockNameFor(std::string_view recoveryName) {
    // The name must end in kRecoverySuffix, which is cut by length without a check. An aside name
    // keeps its counter, so it gets a lock of its own.
    return std::string(recoveryName.substr(0, recoveryName.size() - kRecoverySuffix.size())) +
           std::string(kLockSuffix);
}

std::string RecoveryName(pid_t pid, int aside) {
    std::string name = std::string(kPrefix) + std::to_string(static_cast<long long>(pid));
    if (aside > 0) {
        name += '-';
        name += std::to_string(aside);
    }
    return name + std::string(kRecoverySuffix);
}

int OpenFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void UnlinkIfSame(int folder, const std::string& name, int fd) {
    struct stat opened {};
    struct stat named {};
    // Another file under this name may be a newer run's lock, so it is left alone.
    if (::fstat(fd, &opened) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named)) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

LockAttempt TryLock(int folder, const std::string& name, bool create, int attempts) {
    LockAttempt result;
    // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW makes a symbolic link fail
    // with ELOOP.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Descriptor fd(::openat(folder, name.c_str(), flags, 0600));
        if (fd.get() < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.state = !create && errno == ENOENT ? LockState::Missing : LockState::Failed;
            result.error = errno;
            return result;
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0) {
            return {LockState::Failed, errno, -1};
        }
        if (!S_ISREG(opened.st_mode)) {
            return {LockState::Failed, EINVAL, -1};
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR) {
                result = {LockState::Busy, EWOULDBLOCK, -1};
                // No pause follows the last try: 50 attempts sleep at most 49 times 2 ms, about
                // 0.1 s, and a single attempt never sleeps.
                if (attempt + 1 < attempts) {
                    const struct timespec pause { 0, 2'000'000 };
                    ::nanosleep(&pause, nullptr);
                }
                continue;
            }
            return {LockState::Failed, errno, -1};
        }
        // Between the open and the lock the previous holder may have deleted the file, leaving
        // this lock on an inode that no other run can find by name.
        struct stat named {};
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && !create) {
                return {LockState::Missing, ENOENT, -1};
            }
            result = {LockState::Failed, errno, -1};
            continue; // deleted after we opened it: open the new one
        }
        if (!SameFile(opened, named)) {
            result = {LockState::Busy, EWOULDBLOCK, -1};
            continue;
        }
        // The caller now owns the descriptor; closing it ends the lock.
        return {LockState::Held, 0, fd.release()};
    }
    return result;
}

} // namespace recovery
