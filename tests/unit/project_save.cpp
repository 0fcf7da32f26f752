/*
 * Checks that a failed save leaves the old project intact, and that a load of bad input ends with
 * a message and not with a hang or a partial design. Saves are judged by the folder afterwards:
 * exact bytes, kept permissions and links, no leftover names. Loads are given missing, cut,
 * oversized and endless files and tight resource limits, and their progress callback can stop
 * them. Failures come back in the result, and ReasonOf gives their text. Guards lock a folder or
 * lower a limit and undo it when they go out of scope.
 */
#include "failure_reason.h"
#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/SceneBuilders.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// A sanitizer maps its own shadow memory, so a limited address space fails it first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRUSVIT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Nested inside the defined() test and not joined to it with &&, because a preprocessor that lacks
// __has_feature could not parse the call even after a false left side.
#define BRUSVIT_TEST_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

Scene DefaultBlock() {
    Scene scene;
    BuildDefaultBlock(scene.design, 1);
    scene.design.MuscleRate = 0.01f;
    return scene;
}

// The order is whatever the file system gives, so the tests use the result for a single name or
// for a count.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

TEST(ProjectSave, WritesTheSerializedBytesAndLoadsThemBack) {
    ScratchFolder folder;
    const std::string path = folder.file("блок.sv2");
    const Scene scene = DefaultBlock();
    const SaveResult saved = SaveProjectFile(path, scene);
    ASSERT_TRUE(saved.ok()) << ReasonOf(saved.failure);
    EXPECT_TRUE(ReasonOf(saved.failure).empty());
    EXPECT_EQ(ReadBytes(path), SerializeProject(scene));
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"блок.sv2"}); // no leftovers

    const LoadResult loaded = LoadProjectFile(path);
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    Scene reloaded;
    InstallDesign(reloaded, loaded.design);
    EXPECT_EQ(SerializeProject(reloaded), SerializeProject(scene));
}

TEST(ProjectSave, OverALongerFileLeavesExactlyTheNewSizeAndKeepsItsPermissions) {
    ScratchFolder folder;
    const std::string path = folder.file("old.sv2");
    // The new project is 24 bytes, a bare header. Writing it over the 10,000 old bytes without
    // cutting the file would leave the size at 10,000.
    WriteBytes(path, Bytes(10000, 0xAB));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(SaveProjectFile(path, Scene{}).ok());
    EXPECT_EQ(fs::file_size(path), 24u);
    EXPECT_EQ(ReadBytes(path), SerializeProject(Scene{}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ProjectSave, ThroughASymbolicLinkReplacesTheFileAndKeepsTheLink) {
    ScratchFolder folder;
    const std::string real = folder.file("real.sv2");
    const std::string link = folder.file("link.sv2");
    WriteBytes(real, Bytes(100, 1));
    fs::create_symlink(real, link);
    ASSERT_TRUE(SaveProjectFile(link, Scene{}).ok());
    // A save that put its new file under the link's name would turn the link into a regular file
    // and leave the 100 bytes of real.sv2 as they were.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real).size(), 24u);
}

// Makes a folder refuse new files, also for root (whom permission bits do not stop).
class LockedFolder {
  public:
    // Mode bits are enough for an ordinary user; root needs the immutable flag. locked_ stays
    // false when a step fails, for instance on a file system without such flags, and the test then
    // skips.
    explicit LockedFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            locked_ = ::chmod(folder.c_str(), 0555) == 0;
            return;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~LockedFolder() {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0755);
            return;
        }
        // Opens the folder anew for reading, which the flag does not prevent, and clears just that
        // bit, as FS_IOC_SETFLAGS writes the whole set back.
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool locked() const { return locked_; }

  private:
    fs::path folder_;
    bool locked_ = false;
};

TEST(ProjectSave, IntoALockedFolderFailsWithAMessageAndLeavesTheOldFile) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "old.sv2").string();
    const Bytes old = SerializeProject(DefaultBlock());
    WriteBytes(path, old);
    SaveResult saved;
    {
        LockedFolder lock(folder);
        if (!lock.locked()) {
            GTEST_SKIP() << "cannot make a folder read-only here";
        }
        saved = SaveProjectFile(path, Scene{});
    }
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(
        Contains(ReasonOf(saved.failure), "Не удалось сохранить проект «" + path + "»: нет прав"))
        << ReasonOf(saved.failure);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"old.sv2"});
}

TEST(ProjectSave, AReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    ScratchFolder folder;
    const std::string path = folder.file("locked.sv2");
    WriteBytes(path, Bytes(8, 7));
    ::chmod(path.c_str(), 0444);
    // The folder itself is writable, so putting a new file in this one's place would succeed
    // whatever its mode. The refusal therefore has to come from looking at the permissions of the
    // old file.
    const SaveResult saved = SaveProjectFile(path, Scene{});
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(Contains(ReasonOf(saved.failure), "нет прав доступа")) << ReasonOf(saved.failure);
    EXPECT_EQ(ReadBytes(path), Bytes(8, 7));
}

TEST(ProjectSave, BadTargetsFailWithAMessageAndTouchNothing) {
    ScratchFolder folder;
    const std::string file = folder.file("file.sv2");
    WriteBytes(file, Bytes(8, 7));
    fs::create_directory(folder.path() / "folder.sv2");
    // Gives the folder content, so the check at the end can show that the refused save did not
    // empty or replace it.
    WriteBytes(folder.file("folder.sv2/inside"), Bytes(3, 3));
    struct Case {
        std::string path;
        const char* reason;
    };
    // The cases fail at different points of the path: a missing parent, a file used as a parent, a
    // folder as the target, a name beyond the usual limit of 255 bytes, and no name at all.
    const Case cases[] = {
        {folder.file("missing/new.sv2"), "папка не найдена"},
        {folder.file("file.sv2/new.sv2"), "в пути есть имя, которое не является папкой"},
        {folder.file("folder.sv2"), "это папка"},
        {folder.file(std::string(300, 'x') + ".sv2"), "слишком длинное имя"},
        {"", "папка не найдена"},
    };
    for (const Case& c : cases) {
        const SaveResult saved = SaveProjectFile(c.path, DefaultBlock());
        EXPECT_FALSE(saved.ok()) << c.path;
        EXPECT_TRUE(Contains(ReasonOf(saved.failure), "«" + c.path + "»: " + c.reason))
            << ReasonOf(saved.failure);
    }
    EXPECT_EQ(ReadBytes(file), Bytes(8, 7));
    EXPECT_EQ(ReadBytes(folder.file("folder.sv2/inside")), Bytes(3, 3));
    // Still just file.sv2 and folder.sv2, so no failed save left a file behind.
    EXPECT_EQ(NamesIn(folder.path()).size(), 2u);
}

TEST(ProjectLoad, UnreadableOrDamagedFilesGiveAMessageNamingThePath) {
    ScratchFolder folder;
    // Three numbers of 8 bytes make the 24-byte header. The first two are the last indices, not
    // the counts: 1 means two points and 0 means one link. Those need 80 bytes more, hence the 104
    // in the message below.
    WriteBytes(folder.file("short.sv2"), FileOf({F(1), F(0), F(0)}));
    // A header promising far more than the file holds is refused without reading on.
    WriteBytes(folder.file("promise.sv2"), FileOf({F(32767), F(4194303), F(0)}));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.file("none.sv2"), "файл не найден"},
        {folder.path().string(), "это папка"},
        {"/dev/null", "это не обычный файл"},
        {folder.file("short.sv2"), "файл обрывается: в нём 24 байт, а по заголовку нужно 104"},
        {folder.file("promise.sv2"), "файл обрывается: в нём 24 байт"},
    };
    for (const Case& c : cases) {
        const LoadResult loaded = LoadProjectFile(c.path);
        EXPECT_FALSE(loaded.ok()) << c.path;
        EXPECT_TRUE(Contains(ReasonOf(loaded.failure),
                             "Не удалось открыть проект «" + c.path + "»: " + c.reason))
            << ReasonOf(loaded.failure);
    }
}

// A failure the system caused carries its errno beside the message, so that a caller can tell
// it from a refused file; one that the file's contents caused carries none.
TEST(ProjectLoad, FailuresCarryTheSystemErrorBehindThem) {
    ScratchFolder folder;
    WriteBytes(folder.file("short.sv2"), FileOf({F(1), F(0), F(0)}));
    struct Case {
        const char* what;
        std::optional<Failure> failure;
        int error;
    };
    const Case cases[] = {
        {"load of a missing file", LoadProjectFile(folder.file("none.sv2")).failure, ENOENT},
        {"load of a folder", LoadProjectFile(folder.path().string()).failure, EISDIR},
        {"load of a cut file", LoadProjectFile(folder.file("short.sv2")).failure, 0},
        {"save into a missing folder", SaveProjectFile(folder.file("none/a.sv2"), Scene{}).failure,
         ENOENT},
        {"save over a folder", SaveProjectFile(folder.path().string(), Scene{}).failure, EISDIR},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.failure.has_value()) << c.what;
        EXPECT_EQ(c.failure->error, c.error) << c.what << ": " << c.failure->reason;
    }
}

TEST(ProjectLoad, ReadsNoFurtherThanTheHeaderPromises) {
    ScratchFolder folder;
    const std::string path = folder.file("tail.sv2");
    // One point and, with -1 as the last index, no links. The two numbers after the header belong
    // to that point, the second being its Y, so the project ends at byte 40 and the rest of the
    // megabyte is filler.
    Bytes bytes = FileOf({F(0), F(-1), F(0), F(1.5f), F(2.5f)});
    bytes.resize(1 << 20, 0xEE);
    WriteBytes(path, bytes);
    const LoadResult loaded = LoadProjectFile(path);
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    EXPECT_EQ(loaded.design.Points.count(), 1);
    EXPECT_EQ(loaded.design.Points[0].Y, 2.5f);
}

// Loads on a thread of its own, so that a load that blocks fails the test instead of hanging
// it; none when it has not finished within five seconds.
std::optional<LoadResult> LoadWithin(const std::string& path) {
    auto promise = std::make_shared<std::promise<LoadResult>>();
    std::future<LoadResult> future = promise->get_future();
    // The thread is detached and owns copies of the promise pointer and the path, so it may
    // outlive this function when the load blocks. A future from std::async would wait for the load
    // in its destructor and hang the test after all.
    std::thread([promise, path] { promise->set_value(LoadProjectFile(path)); }).detach();
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

// A named pipe without a writer, a device giving no bytes or endless zeros, a socket: each is
// refused at once, before anything is read.
TEST(ProjectLoad, RefusesAtOnceWhatIsNotARegularFile) {
    ScratchFolder folder;
    const std::string pipe = folder.file("pipe.sv2");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string socketPath = folder.file("socket.sv2");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. Requiring strictly less leaves room for the closing zero,
    // which copy does not write and which comes from the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string linkToPipe = folder.file("link.sv2");
    // What counts is what the link leads to, so this path must be refused like the pipe itself.
    fs::create_symlink(pipe, linkToPipe);

    for (const std::string& path :
         {pipe, linkToPipe, std::string("/dev/null"), std::string("/dev/zero"), socketPath}) {
        const std::optional<LoadResult> loaded = LoadWithin(path);
        ASSERT_TRUE(loaded.has_value()) << path << ": the load did not return";
        EXPECT_FALSE(loaded->ok()) << path;
        EXPECT_EQ(ReasonOf(loaded->failure),
                  "Не удалось открыть проект «" + path + "»: это не обычный файл.")
            << path;
    }
    ::close(listening);
}

// Lowers a soft resource limit while it lives.
class SoftLimit {
  public:
    // Leaves the hard limit as it was, since an ordinary process may raise its soft limit again
    // only up to that. With a lowered hard limit the destructor could not restore the saved value.
    SoftLimit(int resource, rlim_t value) : resource_(resource) {
        ::getrlimit(resource_, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = value;
        ::setrlimit(resource_, &lowered);
    }
    SoftLimit(const SoftLimit&) = delete;
    SoftLimit& operator=(const SoftLimit&) = delete;
    ~SoftLimit() { ::setrlimit(resource_, &saved_); }

  private:
    int resource_;
    rlimit saved_{};
};

// The lowest free descriptor: with the limit there, the next open fails.
rlim_t NoFurtherDescriptor() {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    // The limit is one above the highest number allowed. If the probe got 7, then 0 to 6 are
    // taken, and a limit of 7 leaves nothing to give out.
    return static_cast<rlim_t>(probe);
}

// The address space in use now and 64 MB more: far less than the largest file's design.
rlim_t LittleMoreMemory() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // The first number in statm is the size of the address space in pages. With 5,000 pages of
    // 4,096 bytes the limit is 20,480,000 + 67,108,864 = 87,588,864 bytes.
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
}

TEST(ProjectLoad, SystemErrorsGiveTheirReasons) {
    ScratchFolder folder;
    // Each link names the other, so following either one never arrives. A link may be made before
    // its target exists.
    fs::create_symlink(folder.file("b.sv2"), folder.file("a.sv2"));
    fs::create_symlink(folder.file("a.sv2"), folder.file("b.sv2"));
    const std::string file = folder.file("file.sv2");
    WriteBytes(file, SerializeProject(DefaultBlock()));
    const std::string locked = folder.file("locked.sv2");
    WriteBytes(locked, SerializeProject(DefaultBlock()));
    ::chmod(locked.c_str(), 0);
    // The largest file a header may announce, its records a hole that takes no disk space.
    const std::string largest = folder.file("largest.sv2");
    WriteBytes(largest, FileOf({F(kMaxPoints - 1), F(kMaxProjectLinks - 1), F(0)}));
    // The size has to match what the header announces; otherwise the load would be refused as cut
    // short and not for want of memory.
    fs::resize_file(largest, ProjectFileBytes(kMaxPoints - 1, kMaxProjectLinks - 1));

    struct Case {
        std::string path;
        const char* reason;
        int limited = -1;           // a resource whose soft limit is lowered for the load
        bool asRoot = true;         // root meets this error too
        bool underSanitizer = true; // and so does a build with a sanitizer
    };
    const Case cases[] = {
        {folder.file("none.sv2"), "файл не найден"},
        {folder.file("a.sv2"), "символические ссылки в пути замыкаются в кольцо"},
        {folder.path().string(), "это папка, а не файл"},
        {file + "/inside.sv2", "в пути есть имя, которое не является папкой"},
        {folder.file(std::string(300, 'x') + ".sv2"), "слишком длинное имя"},
        {locked, "нет прав доступа", -1, false},
        {file, "программа открыла слишком много файлов", RLIMIT_NOFILE},
        {largest, "не хватает памяти", RLIMIT_AS, true, false},
    };
    for (const Case& c : cases) {
        if (!c.asRoot && ::geteuid() == 0) {
            continue;
        }
#ifdef BRUSVIT_TEST_SANITIZED
        if (!c.underSanitizer) {
            continue;
        }
#endif
        // Declared outside the branches so that the result outlives the limit. The limit covers
        // the load alone, because the checks afterwards may need descriptors and memory
        // themselves.
        LoadResult loaded;
        if (c.limited == RLIMIT_NOFILE) {
            SoftLimit limit(RLIMIT_NOFILE, NoFurtherDescriptor());
            loaded = LoadProjectFile(c.path);
        } else if (c.limited == RLIMIT_AS) {
            SoftLimit limit(RLIMIT_AS, LittleMoreMemory());
            loaded = LoadProjectFile(c.path);
        } else {
            loaded = LoadProjectFile(c.path);
        }
        EXPECT_FALSE(loaded.ok()) << c.path;
        EXPECT_EQ(ReasonOf(loaded.failure),
                  "Не удалось открыть проект «" + c.path + "»: " + c.reason + ".");
    }
}

// A file of 30,000 points and 200,000 links arrives in chunks, each reported, and loads whole.
TEST(ProjectLoad, ReadsALargeFileInReportedChunks) {
    ScratchFolder folder;
    const std::string path = folder.file("large.sv2");
    const Scene scene = RandomLinksScene(30000, 200000, 5);
    ASSERT_TRUE(SaveProjectFile(path, scene).ok());
    const std::uint64_t size = fs::file_size(path);

    std::vector<std::uint64_t> reports;
    // done counts bytes from the start of the file, not the size of the latest chunk. Returning
    // true lets the load go on.
    const LoadResult loaded = LoadProjectFile(path, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, size);
        reports.push_back(done);
        return true;
    });
    ASSERT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    EXPECT_FALSE(loaded.cancelled);
    Scene reloaded;
    InstallDesign(reloaded, loaded.design);
    EXPECT_EQ(SerializeProject(reloaded), ReadBytes(path));

    ASSERT_GT(reports.size(), 3u);
    EXPECT_EQ(reports.front(), 24u); // the header
    EXPECT_EQ(reports.back(), size);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // Sorted with no two neighbours equal means strictly rising: each report stands for bytes
    // newly read.
    EXPECT_EQ(std::adjacent_find(reports.begin(), reports.end()), reports.end());
}

// A load stopped at any report, the first, one half-way or the last, is cancelled and stops.
TEST(ProjectLoad, ACancelledLoadStopsAndGivesNothing) {
    ScratchFolder folder;
    const std::string path = folder.file("large.sv2");
    ASSERT_TRUE(SaveProjectFile(path, RandomLinksScene(30000, 200000, 6)).ok());
    const std::uint64_t size = fs::file_size(path);
    // The first stop is at the header's 24 bytes; the last comes when the whole file has been
    // read, and even then the load must count as cancelled.
    for (const std::uint64_t stopAt : {std::uint64_t{24}, size / 2, size}) {
        int reportsAfterStop = 0;
        bool stopped = false;
        const LoadResult loaded = LoadProjectFile(path, [&](std::uint64_t done, std::uint64_t) {
            // Counts before stopped is updated, so the report that causes the stop is not itself
            // counted. With stopAt 24 the first report adds 0 and returns false, and a second one
            // would add 1.
            reportsAfterStop += stopped ? 1 : 0;
            stopped = stopped || done >= stopAt;
            return !stopped;
        });
        EXPECT_FALSE(loaded.ok()) << stopAt;
        EXPECT_TRUE(loaded.cancelled) << stopAt;
        EXPECT_EQ(ReasonOf(loaded.failure),
                  "Не удалось открыть проект «" + path + "»: загрузка отменена.");
        // No half-read design may come out with the failure: a sum of 0 means neither points nor
        // links.
        EXPECT_EQ(loaded.design.Points.count() + loaded.design.Links.count(), 0) << stopAt;
        EXPECT_TRUE(stopped) << stopAt;
        EXPECT_EQ(reportsAfterStop, 0) << stopAt;
    }
}

} // namespace
