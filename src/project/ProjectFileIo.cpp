// Reading project files on a POSIX file system, and replacing them atomically.

#include "FileReading.h"
#include "ProjectFile.h"
#include "ProjectFileRecords.h"
#include "ProjectHeader.h"
#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The records of an open file, read into one buffer that each chunk reuses.
class FileSource : public RecordSource {
  public:
    explicit FileSource(int fd) : fd_(fd) {}
    bool next(std::size_t size, std::span<const std::uint8_t>& chunk, int& error) override {
        if (buffer_.size() < size) {
            // The old buffer goes first, so that the two are never held together.
            buffer_ = {};
            buffer_.resize(size);
        }
        std::size_t got = 0;
        error = ReadUpTo(fd_, buffer_.data(), size, got);
        chunk = {buffer_.data(), got};
        return error == 0;
    }

  private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
};

// "Не удалось сохранить проект «path»: why." with why's error.
Failure SaveFailure(const std::string& path, const Failure& why) {
    return {"Не удалось сохранить проект «" + path + "»: " + why.reason + ".", why.error};
}

// A file is made on every save, so a missing name means a missing folder.
Failure SaveFailure(const std::string& path, int error) {
    return SaveFailure(path, SystemFailure(error, true));
}

} // namespace

LoadResult LoadProjectFile(const std::string& path) {
    return LoadProjectFile(path, {});
}

LoadResult LoadProjectFile(const std::string& path, const LoadProgress& progress) {
    LoadResult result;
    const auto fail = [&](const Failure& why) {
        result.failure = LoadFailure(path, why);
        return std::move(result);
    };
    FileDescriptor file;
    struct stat info {};
    if (const std::optional<Failure> refused = OpenRegularFile(path, file, info)) {
        return fail(*refused);
    }
    (void)::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // The header first; the records then go straight into the design, and no more is read than
    // the header promises, so a huge file that is not a project is never read whole.
    std::uint8_t header[kHeaderSlots * kSlotBytes];
    std::size_t got = 0;
    if (const int error = ReadUpTo(file.get(), header, sizeof header, got); error != 0) {
        return fail(SystemFailure(error));
    }
    SlotReader headerReader({header, got});
    const HeaderCheck check = CheckProjectHeader(headerReader);
    if (!check) {
        return fail(*check.failure);
    }
    FileSource source(file.get());
    const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    result = ReadProjectRecords(check.header, std::max<std::uint64_t>(size, got), source, progress);
    if (!result.ok()) {
        result.failure = LoadFailure(path, *result.failure);
    }
    return result;
}

namespace {

SaveResult SaveProject(const std::string& path, const Scene& scene, AtomicFile::Access access) {
    if (path.empty()) {
        return {SaveFailure(path, ENOENT)};
    }
    if (scene.design.Links.count() > kMaxProjectLinks) {
        return {SaveFailure(path, {"в проекте больше связей, чем вмещает файл"})};
    }
    const std::vector<std::uint8_t> bytes = SerializeProject(scene);
    AtomicFile file;
    if (!file.Open(path, AtomicFile::Durability::Durable, access) ||
        !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        return {SaveFailure(path, file.LastFailure()->error)};
    }
    return {};
}

} // namespace

SaveResult SaveProjectFile(const std::string& path, const Scene& scene) {
    return SaveProject(path, scene, AtomicFile::Access::Default);
}

SaveResult SavePrivateProjectFile(const std::string& path, const Scene& scene) {
    return SaveProject(path, scene, AtomicFile::Access::Private);
}
