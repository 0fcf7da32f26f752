#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool AtomicFile::Open(const std::string& target) {
    Discard();
    target_ = target;
    reason_.clear();
    error_ = 0;
    // The temporary file is the target's name with ".tmp-PID-N" appended: in the target's folder,
    // so the rename stays on one file system, and not ending in the target's extension, so
    // nothing that reads the finished files takes it for one. The process id and the counter
    // keep concurrent writers apart.
    static std::atomic<unsigned> counter{0};
    const std::string stem = target + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = stem + std::to_string(counter++);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        error_ = errno;
        reason_ = std::strerror(error_);
        temporary_.clear();
        return false;
    }
    return true;
}

void AtomicFile::Fail(int error) {
    if (error_ == 0) {
        error_ = error;
        reason_ = std::strerror(error);
    }
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || error_ != 0) {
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
        if (reason_.empty()) {
            reason_ = "the file is not open";
        }
        return false;
    }
    // Not synced: what is written here (frames, animations) is cheap to write again; close still
    // reports a late failure.
    if (::close(fd_) != 0) {
        Fail(errno);
    }
    fd_ = -1;
    if (error_ == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail(errno);
    }
    if (error_ != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
