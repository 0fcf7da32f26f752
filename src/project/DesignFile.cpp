/*
 * Loads a design from either of two file forms and saves it in the form its name asks for. Loading
 * goes by content: the first bytes are read and tested, and text that looks like JSON streams in
 * chunks through JsonStream into ReadDesignJson, while anything else goes to LoadProjectFile.
 * Saving goes by the name's ending instead, so a file with any name can be loaded, but only a
 * ".json" name is written as JSON. A failure comes back in the result, worded with the path.
 */
#include "DesignFile.h"

#include "FileReading.h"
#include "JsonStream.h"
#include "ProjectHeader.h"
#include "base/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How many bytes tell the forms apart: JSON's blanks before its "{" rarely fill them.
constexpr std::size_t kSniffBytes = 4096;
constexpr std::size_t kChunkBytes = 1 << 16;

// The bytes already read to tell the form, then the rest of the file a chunk at a time.
class FileChunks : public JsonChunkSource {
  public:
    FileChunks(int fd, std::vector<char> first) : fd_(fd), buffer_(std::move(first)) {}
    // The descriptor already stands after the sniffed bytes, so handing those out first and then
    // reading on gives the whole file without a seek. Later calls reuse the buffer, so a chunk
    // holds only until the next call. A read that gets nothing is an empty chunk and still true;
    // false means a read error.
    bool Next(std::span<const char>& chunk, int& error) override {
        if (first_) {
            first_ = false;
            chunk = {buffer_.data(), buffer_.size()};
            return true;
        }
        buffer_.resize(kChunkBytes);
        std::size_t got = 0;
        error = ReadUpTo(fd_, buffer_.data(), buffer_.size(), got);
        chunk = {buffer_.data(), got};
        return error == 0;
    }

  private:
    int fd_;
    std::vector<char> buffer_;
    bool first_ = true;
};

Failure SaveFailure(const std::string& path, const Failure& why) {
    return {"Не удалось сохранить проект «" + path + "»: " + why.reason + ".", why.error};
}

} // namespace

// Only A to Z are folded, by hand, so the locale has no say: "Walker.JSON" matches, and so does a
// bare ".json".
bool NamesJsonFile(const std::string& path) {
    if (path.size() < 5) {
        return false;
    }
    std::string end = path.substr(path.size() - 5);
    for (char& c : end) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return end == ".json";
}

JsonLoadResult LoadDesignFile(const std::string& path, const LoadProgress& progress) {
    JsonLoadResult result;
    // Moves the result out, so its value must be returned at once.
    const auto fail = [&](const Failure& why) {
        result.failure = LoadFailure(path, why);
        return std::move(result);
    };
    // Opened as LoadProjectFile opens a file: a named pipe or a device never makes it wait.
    FileDescriptor file;
    struct stat info {};
    if (const std::optional<Failure> refused = OpenRegularFile(path, file, info)) {
        return fail(*refused);
    }
    std::vector<char> first(kSniffBytes);
    std::size_t got = 0;
    if (const int error = ReadUpTo(file.get(), first.data(), first.size(), got); error != 0) {
        return fail(SystemFailure(error));
    }
    first.resize(got);
    if (!LooksLikeJson({first.data(), first.size()})) {
        // Only the LoadResult part is assigned; the fields JsonLoadResult adds keep their initial
        // values.
        static_cast<LoadResult&>(result) = LoadProjectFile(path, progress);
        return result;
    }
    const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    // Refuses an oversized file before parsing. The stream gets the same limit, since the reads
    // may deliver more than the size taken at opening.
    if (size > kMaxDesignJsonBytes) {
        return fail({"текст длиннее " + std::to_string(kMaxDesignJsonBytes) + " байт"});
    }
    (void)::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    FileChunks chunks(file.get(), std::move(first));
    JsonStream stream(chunks, size, kMaxDesignJsonBytes, progress);
    result = ReadDesignJson(stream);
    result.json = true;
    // What was read before the error is dropped, so a caller never gets half a design; the json
    // and cancelled flags stay.
    if (!result.ok()) {
        result.design = {};
        result.Polygon.clear();
        result.settings = {};
        return fail(*result.failure);
    }
    return result;
}

SaveResult SaveDesignFile(const std::string& path, const Scene& scene,
                          const PanelSettings& settings) {
    if (!NamesJsonFile(path)) {
        return SaveProjectFile(path, scene);
    }
    // The text is built whole before the file is opened, so a refused design leaves the file at
    // this path untouched.
    const JsonText json = WriteDesignJson(JsonDesignOf(scene, settings));
    if (!json) {
        return {SaveFailure(path, *json.failure)};
    }
    AtomicFile file;
    // The steps stop at the first that fails, and LastFailure then tells of that one.
    if (!file.Open(path, AtomicFile::Durability::Durable) ||
        !file.Write(json.text.data(), json.text.size()) || !file.Commit()) {
        return {SaveFailure(path, SystemFailure(file.LastFailure()->error, true))};
    }
    return {};
}
