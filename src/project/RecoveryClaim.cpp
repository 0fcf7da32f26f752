// Claiming an ended run's recovery file: holding its lock while it is offered.

#include "Recovery.h"
#include "RecoveryLocks.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace recovery;
namespace fs = std::filesystem;

RecoveryClaim::~RecoveryClaim() {
    Release();
}

void RecoveryClaim::Release() {
    if (lock_ >= 0) {
        // Without its lock file the recovery file is an ended run's again, to be offered.
        UnlinkIfSame(folder_, LockNameFor(file_.filename().string()), lock_);
        ::close(lock_);
        lock_ = -1;
    }
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
}

bool RecoveryClaim::Remove() {
    if (lock_ < 0) {
        return false;
    }
    const bool removed = ::unlinkat(folder_, file_.filename().c_str(), 0) == 0 || errno == ENOENT;
    Release();
    return removed;
}

std::unique_ptr<RecoveryClaim> ClaimOrphanedRecoveryFile(const fs::path& folder, pid_t ownPid) {
    for (const fs::path& file : OrphanedRecoveryFiles(folder, ownPid)) {
        Descriptor opened(OpenFolder(folder));
        if (opened.get() < 0) {
            return nullptr;
        }
        // Made if missing: whoever holds it next, another start or a claim, waits for this one.
        const std::string name = file.filename().string();
        const std::string lockName = LockNameFor(name);
        const LockAttempt lock = TryLock(opened.get(), lockName, true, 1);
        if (lock.state != LockState::Held) {
            continue; // claimed by another run a moment ago
        }
        struct stat info {};
        if (::fstatat(opened.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            // Offered and removed by another run between the listing and the lock.
            UnlinkIfSame(opened.get(), lockName, lock.fd);
            ::close(lock.fd);
            continue;
        }
        return std::make_unique<RecoveryClaim>(file, opened.release(), lock.fd);
    }
    return nullptr;
}
