/*
 * Finds out, before a run spends its time, whether the files and folders named in the options can
 * be written, and words the failures. OutputProblem goes through the targets and returns the first
 * problem, or none. For a folder it looks at the permissions and at the files already there that
 * the run would replace. It creates no folder itself, which is why a missing one is judged by its
 * nearest existing ancestor; MakeOutputFolder does the creating afterwards.
 */
#include "OutputTargets.h"
#include "RunnerStatus.h"

#include "base/AtomicFile.h"
#include "base/SystemErrors.h"
#include "sim/FrameSchedule.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string CannotWrite(const std::string& path, int error) {
    return CannotWriteText(path, SystemFailure(error, true));
}

std::optional<std::string> FileProblem(const std::string& path) {
    // Refusal gives an error number, with zero for a path it has no objection to.
    if (const int error = AtomicFile::Refusal(path)) {
        return CannotWrite(path, error);
    }
    return std::nullopt;
}

// The number of a file named prefix + number + suffix with the number as the runner writes it
// (%06d), or -1.
long long NumberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The strict size test leaves at least one character for the number and keeps prefix and
    // suffix from overlapping in a short name.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return -1;
    }
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole middle part must be a number that fits an int, so "12a", an overflowing value and
    // a negative one all give -1.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0) {
        return -1;
    }
    // Writing the number again and comparing rejects other spellings: "000012" gives 12, but "12"
    // and "0000012" give -1. Six is only the least width, so "1234567" is accepted.
    char written[16];
    std::snprintf(written, sizeof written, "%06d", number);
    return digits == written ? number : -1;
}

// Why the folder `dir` cannot take the files named prefix + number + suffix that `writes` says
// the run writes, or none. A missing folder needs the nearest folder above it to take a new one.
template <typename Writes>
std::optional<std::string> FolderProblem(const std::string& dir, std::string_view prefix,
                                         std::string_view suffix, Writes writes) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return CannotWrite(dir, errno);
        }
        fs::path above = fs::path(dir).parent_path();
        // With only "out" present, "out/a/b" climbs from "out/a" to "out". A relative path with no
        // existing part ends empty, which stands for the current folder. An error other than
        // ENOENT ends the climb too.
        while (!above.empty() && ::stat(above.c_str(), &info) != 0 && errno == ENOENT) {
            above = above.parent_path();
        }
        const std::string parent = above.empty() ? "." : above.string();
        // This repeats the stat because the climb may have ended on an empty path or an error,
        // leaving info without the parent's details.
        if (::stat(parent.c_str(), &info) != 0) {
            return CannotWrite(dir, errno);
        }
        if (!S_ISDIR(info.st_mode)) {
            return CannotWrite(dir, ENOTDIR);
        }
        // Making an entry in a folder takes both write and search permission on it.
        return ::access(parent.c_str(), W_OK | X_OK) == 0 ? std::nullopt
                                                          : std::optional(CannotWrite(dir, errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return CannotWrite(dir, ENOTDIR);
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        return CannotWrite(dir, errno);
    }
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) {
        return CannotWrite(dir, errno);
    }
    std::optional<std::string> problem;
    while (const struct dirent* entry = ::readdir(listing)) {
        const long long number = NumberIn(entry->d_name, prefix, suffix);
        // Only files the run would replace matter; others in the folder, whatever their
        // permissions, do not stop it.
        if (number >= 0 && writes(number)) {
            problem = FileProblem((fs::path(dir) / entry->d_name).string());
            if (problem) {
                // Leaving the loop rather than returning lets the listing be closed on this path
                // too.
                break;
            }
        }
    }
    ::closedir(listing);
    return problem;
}

} // namespace

std::optional<std::string> OutputProblem(const RunnerOptions& options) {
    for (const std::optional<std::string>* file :
         {&options.saveTo, &options.htmlPath, &options.gifPath}) {
        if (*file) {
            if (std::optional<std::string> problem = FileProblem(**file)) {
                return problem;
            }
        }
    }
    if (options.framesDir) {
        const FrameSchedule printed(options.ticks, options.every);
        const auto written = [&](long long tick) {
            // The range test comes first, so the schedule is not asked about frames numbered past
            // the run's last tick, such as those left by a longer run.
            return tick <= options.ticks && printed.Shows(static_cast<int>(tick));
        };
        if (std::optional<std::string> problem =
                FolderProblem(*options.framesDir, "frame-", ".png", written)) {
            return problem;
        }
    }
    if (options.keepDir) {
        // The generations a search reaches are not known before it ends: any may be written.
        const auto any = [](long long) { return true; };
        if (std::optional<std::string> problem =
                FolderProblem(*options.keepDir, "generation-", ".sv2", any)) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<std::string> MakeOutputFolder(const std::string& folder) {
    std::error_code error;
    // The result is not used because it is also false when the folder already exists; only the
    // error code tells a failure.
    fs::create_directories(folder, error);
    if (error) {
        return "cannot make the folder " + folder + ": " + SystemErrorText(error.value(), true);
    }
    return std::nullopt;
}

std::string CannotWriteText(const std::string& path, const Failure& failure) {
    // A system error gets the program's reason; the encoders' own reasons stay as they are.
    const std::string reason =
        failure.error != 0 ? SystemErrorText(failure.error, true) : failure.reason;
    return "cannot write " + path + ": " + reason;
}

bool StandardOutputFailed(std::string& message) {
    if (std::ferror(stdout) == 0) {
        return false;
    }
    // errno is copied before the string work below, which could change it. When it is zero the
    // message goes out without a reason.
    const int error = errno;
    message = "cannot write the output";
    if (error != 0) {
        message += ": " + SystemErrorText(error, false);
    }
    return true;
}
