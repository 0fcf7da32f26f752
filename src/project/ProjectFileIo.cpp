// Reading and atomically replacing project files on a POSIX file system.

#include "ProjectFile.h"
#include "ProjectHeader.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Action { Load, Save };

std::string ErrorReason(int error, Action action = Action::Load) {
    switch (error) {
    case ENOENT:
        // Creating a file fails this way only when its folder is missing.
        return action == Action::Save ? "папка не найдена" : "файл не найден";
    case ENOTDIR:
        return "в пути есть имя, которое не является папкой";
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case EROFS:
        return "диск доступен только для чтения";
    case ENOSPC:
    case EDQUOT:
        return "на диске нет места";
    case EISDIR:
        return "это папка, а не файл";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EBUSY:
    case ETXTBSY:
        return "файл занят";
    case EIO:
        return "ошибка ввода-вывода";
    case EFBIG:
        return "в проекте больше связей, чем вмещает файл";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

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
    // Closes now, so that a failing close can be reported; 0 or an errno value.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Reads until `out` holds `limit` bytes or the file ends; 0 or an errno value.
int ReadUpTo(int fd, std::vector<std::uint8_t>& out, std::size_t limit) {
    while (out.size() < limit) {
        const std::size_t start = out.size();
        out.resize(limit);
        const ssize_t got = ::read(fd, out.data() + start, limit - start);
        out.resize(start + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) {
            return 0;
        }
        if (got < 0 && errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

SaveResult SaveFailure(const std::string& path, int error) {
    return {false, "Не удалось сохранить проект «" + path +
                       "»: " + ErrorReason(error, Action::Save) + "."};
}

// A symbolic link is replaced through, so the link itself stays.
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

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

LoadResult LoadProjectFile(const std::string& path) {
    LoadResult result;
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        result.message = LoadFailureMessage(path, ErrorReason(errno));
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        result.message = LoadFailureMessage(path, ErrorReason(errno));
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.message = LoadFailureMessage(path, ErrorReason(EISDIR));
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.message = LoadFailureMessage(path, "это не обычный файл");
        return result;
    }

    // Read the header first and then no more than it promises, so a huge file that is not
    // a project is never read whole.
    std::vector<std::uint8_t> bytes;
    int error = ReadUpTo(file.get(), bytes, kHeaderSlots * kSlotBytes);
    if (error == 0) {
        SlotReader headerReader(bytes);
        const HeaderCheck check = CheckProjectHeader(headerReader);
        if (check.ok) {
            std::size_t limit = ProjectFileBytes(check.header.lastPoint, check.header.lastLink);
            if (info.st_size >= 0 && static_cast<std::size_t>(info.st_size) < limit) {
                limit = static_cast<std::size_t>(info.st_size);
            }
            bytes.reserve(limit);
            error = ReadUpTo(file.get(), bytes, limit);
        }
    }
    if (error != 0) {
        result.message = LoadFailureMessage(path, ErrorReason(error));
        return result;
    }
    // A file cut short shows up here with the reader's own message.
    return ParseProject(bytes, path);
}

SaveResult SaveProjectFile(const std::string& path, const Scene& scene) {
    if (path.empty()) {
        return SaveFailure(path, ENOENT);
    }
    if (scene.design.Links.count() > kMaxProjectLinks) {
        return SaveFailure(path, EFBIG);
    }
    const std::vector<std::uint8_t> bytes = SerializeProject(scene);
    const std::string target = ResolveTarget(path);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return SaveFailure(path, EISDIR);
    }

    // A file the user made read-only stays protected, although the rename could replace it.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        return SaveFailure(path, errno);
    }

    // The temporary file lives in the target's folder, so the rename stays on one file system;
    // its name is short, so a target name near the length limit still gets one.
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    const std::string stem = target.substr(0, target.find_last_of('/') + 1) + ".brusvit-save-" +
                             std::to_string(::getpid()) + "-";
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = stem + std::to_string(counter++) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return SaveFailure(path, errno);
    }
    FileDescriptor file(fd);
    if (exists) {
        // Keep the permissions of the file being replaced; failing that, the default ones do.
        (void)::fchmod(fd, existing.st_mode & 07777);
    }

    int error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = file.close();
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return SaveFailure(path, error);
    }

    // Make the rename itself durable; the new file is complete either way.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        (void)::fsync(directory.get());
    }
    return {true, {}};
}
