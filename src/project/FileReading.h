#pragma once

// Reading a design file on a POSIX file system: a descriptor closed on every path out, and a
// read that goes on until the bytes asked for are in or the file ends.

#include "base/Failure.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads until `size` bytes are at `out` or the file ends; 0 or an errno value.
inline int ReadUpTo(int fd, void* out, std::size_t size, std::size_t& got) {
    auto* const bytes = static_cast<unsigned char*>(out);
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

// Opens `path` for reading into `file`, with its status in `info`, when it is a regular file;
// otherwise the reason. Without O_NONBLOCK opening a named pipe waits for a writer, and a
// terminal could become the program's own; the file's type is known only once it is open. A
// regular file never waits, and reading it plainly keeps any file system from answering "try
// again".
inline std::optional<Failure> OpenRegularFile(const std::string& path, FileDescriptor& file,
                                              struct stat& info) {
    file = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return SystemFailure(errno);
    }
    if (::fstat(file.get(), &info) != 0) {
        return SystemFailure(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return SystemFailure(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure{"это не обычный файл"};
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags == -1 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return SystemFailure(errno);
    }
    return std::nullopt;
}
