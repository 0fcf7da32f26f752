#pragma once

// Reading a design file on a POSIX file system: a descriptor closed on every path out, and a
// read that goes on until the bytes asked for are in or the file ends.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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
