#include "AtomicFile.h"

#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A symbolic link is replaced through, so the link itself stays; a dangling one is replaced.
std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            return resolved;
        }
    }
    return path;
}

// The folder part of `path` with its slash, empty for a name in the working folder.
std::string FolderPrefix(const std::string& path) {
    return path.substr(0, path.find_last_of('/') + 1);
}

std::string FolderOf(const std::string& path) {
    const std::string prefix = FolderPrefix(path);
    if (prefix.empty()) {
        return ".";
    }
    return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

// Open's refusal of the file a link resolved to, `existing` its stat when `exists`.
int RefusalOfResolved(const std::string& destination, bool exists, const struct stat& existing) {
    if (exists && S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }
    // A device, FIFO or socket is never replaced by a regular file (as root, one in /dev).
    if (exists && !S_ISREG(existing.st_mode)) {
        return ENXIO;
    }
    // A file made read-only stays protected, although the rename could replace it; root's
    // access() says yes to every file, so the permission bits count as well.
    if (exists && (existing.st_mode & 0222) == 0) {
        return EACCES;
    }
    if (exists && ::access(destination.c_str(), W_OK) != 0) {
        return errno;
    }
    return 0;
}

} // namespace

bool AtomicFile::OpenFailed(int error) {
    failure_ = Failure{std::strerror(error), error};
    temporary_.clear();
    return false;
}

int AtomicFile::Refusal(const std::string& target) {
    if (target.empty()) {
        return ENOENT;
    }
    const std::string destination = ResolveTarget(target);
    struct stat existing {};
    const bool exists = ::stat(destination.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return errno;
    }
    if (const int refused = RefusalOfResolved(destination, exists, existing)) {
        return refused;
    }
    // The temporary file is made in the folder, so the folder must take a new name.
    const std::string folder = FolderOf(destination);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        return ENOTDIR;
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

bool AtomicFile::Open(const std::string& target, Durability durability, Access access) {
    Discard();
    target_ = target;
    durability_ = durability;
    failure_.reset();
    if (target.empty()) {
        return OpenFailed(ENOENT);
    }
    destination_ = ResolveTarget(target);

    struct stat existing {};
    const bool exists = ::stat(destination_.c_str(), &existing) == 0;
    if (const int refused = RefusalOfResolved(destination_, exists, existing)) {
        return OpenFailed(refused);
    }
    SweepDeadTemporaryFiles(FolderOf(destination_));

    // The temporary file lives in the target's folder, so the rename stays on one file system.
    // Its name is short, so a target name near the length limit still gets one, hidden, and ends
    // in ".tmp", so nothing that reads the finished files takes it for one. The process id and
    // the counter keep concurrent writers apart.
    static std::atomic<unsigned> counter{0};
    const mode_t mode = access == Access::Private ? 0600 : 0666;
    // Listed before it is made, so that a signal on any thread between the two still finds it;
    // a name that turns out taken is only another run of this process id's, left behind.
    int error = 0;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryFileName(FolderPrefix(destination_), counter++);
        listed_ = ListTemporaryFile(temporary_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0) {
            error = errno;
            UnlistTemporaryFile(listed_);
            listed_ = -1;
            if (error != EEXIST) {
                break;
            }
        }
    }
    if (fd_ < 0) {
        return OpenFailed(error);
    }
    if (EndingBySignal()) {
        // Made while a signal's handler removed the others: gone with them.
        Discard();
        return OpenFailed(EINTR);
    }
    if (access == Access::Private) {
        // Whatever the umask or the folder's default permissions took away or added.
        (void)::fchmod(fd_, 0600);
    } else if (exists) {
        // Keep the permissions of the file being replaced; failing that, the default ones do.
        (void)::fchmod(fd_, existing.st_mode & 07777);
    }
    return true;
}

void AtomicFile::Fail(int error) {
    if (!failure_) {
        failure_ = Failure{std::strerror(error), error};
    }
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || failure_) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A short write goes on with the rest, so a full disk ends in an error.
    while (size > 0) {
        const ssize_t put = ::write(fd_, bytes, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) {
        if (!failure_) {
            failure_ = Failure{"the file is not open"};
        }
        return false;
    }
    const bool durable = durability_ == Durability::Durable;
    if (!failure_ && durable && ::fsync(fd_) != 0) {
        Fail(errno);
    }
    // Close reports a late failure too, synced or not.
    if (::close(fd_) != 0) {
        Fail(errno);
    }
    fd_ = -1;
    if (!failure_ && ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        Fail(errno);
    }
    if (failure_) {
        ::unlink(temporary_.c_str());
        Unlist();
        return false;
    }
    Unlist();
    if (durable) {
        // Make the rename itself durable; the new file is complete either way.
        const int folder =
            ::open(FolderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        Unlist();
    }
}

void AtomicFile::Unlist() {
    UnlistTemporaryFile(listed_);
    listed_ = -1;
    temporary_.clear();
}
