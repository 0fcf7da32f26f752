#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = ".brusvit-";
constexpr std::string_view kSuffix = ".tmp";

// As many files as the runner's frame encoders, an animation and a project file write at once,
// with room to spare.
constexpr int kSlots = 64;

enum SlotState : int { kFree, kFilling, kListed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

// Filled and read without locks, so that a signal handler on any thread can walk it.
Slot slots[kSlots];
std::atomic<bool> ending{false};

// The process id of a temporary file's name, or 0 when the name is not one of ours.
pid_t OwnerOf(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return 0;
    }
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size()) {
        return 0;
    }
    pid_t pid = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == dash) {
            continue;
        }
        if (c < '0' || c > '9') {
            return 0;
        }
        if (i < dash) {
            pid = pid * 10 + (c - '0');
        }
    }
    return pid;
}

bool Dead(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

std::string TemporaryFileName(const std::string& folderPrefix, unsigned counter) {
    return folderPrefix + std::string(kPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter) + std::string(kSuffix);
}

int ListTemporaryFile(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].state.store(kListed, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void UnlistTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) {
        slots[slot].state.store(kFree, std::memory_order_release);
    }
}

bool EndingBySignal() {
    return ending.load();
}

void RemoveTemporaryFilesNow() {
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) == kListed) {
            ::unlink(slot.path);
        }
    }
}

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    ending.store(true);
    RemoveTemporaryFilesNow();
    // The signal stays blocked until the handler returns; then its default action ends us.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = RemoveTemporaryFilesAndEnd;
        sigemptyset(&handler.sa_mask);
        // Each of the three waits while another one's handler runs, so one pass removes all.
        sigaddset(&handler.sa_mask, SIGINT);
        sigaddset(&handler.sa_mask, SIGTERM);
        sigaddset(&handler.sa_mask, SIGHUP);
        ::sigaction(signal, &handler, nullptr);
    }
}

void SweepDeadTemporaryFiles(const std::string& folder) {
    // Once per folder: a run writing thousands of frames into one folder reads it only once.
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(folder).second) {
            return;
        }
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    const pid_t own = ::getpid();
    while (const struct dirent* entry = ::readdir(listing)) {
        const pid_t owner = OwnerOf(entry->d_name);
        struct stat info {};
        if (owner > 0 && owner != own && Dead(owner) &&
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}
