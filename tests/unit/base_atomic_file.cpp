// The one file writer's rules for what it may replace, the permissions it leaves, and the
// temporary files it never leaves behind: not after a signal, not after a killed run.

#include "base/AtomicFile.h"
#include "base/TemporaryFiles.h"
#include "project_test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

bool Write(const std::string& path, AtomicFile::Access access = AtomicFile::Access::Default) {
    AtomicFile file;
    return file.Open(path, AtomicFile::Durability::Quick, access) && file.Write("new", 3) &&
           file.Commit();
}

// A process id that no process has: a child's, after it has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Anything but a regular file in the target's place is refused before a temporary file is made,
// and left as it was; so is a read-only file, which even root may not replace; a link is
// followed to what it names.
TEST(AtomicFile, ReplacesOnlyRegularFilesItMayWrite) {
    ScratchFolder folder;
    const std::string regular = folder.file("regular");
    WriteBytes(regular, Bytes(4, 1));
    ::chmod(regular.c_str(), 0640);
    const std::string readOnly = folder.file("read-only");
    WriteBytes(readOnly, Bytes(4, 1));
    ::chmod(readOnly.c_str(), 0444);
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0644), 0);
    fs::create_directory(folder.file("folder"));
    fs::create_symlink("fifo", folder.file("link-to-fifo"));
    fs::create_symlink("regular", folder.file("link-to-regular"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.file("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A private device node (the null device's numbers); only root may make one.
    const bool device = ::mknod(folder.file("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    struct Case {
        std::string name;
        int refusal; // 0: written
    };
    std::vector<Case> cases = {
        {"fifo", ENXIO},
        {"link-to-fifo", ENXIO},
        {"socket", ENXIO},
        {"folder", EISDIR},
        {"read-only", EACCES},
        {"missing/new", ENOENT},
        {"regular/inside", ENOTDIR},
        {"link-to-regular", 0},
        {"new", 0},
    };
    if (device) {
        cases.push_back({"device", ENXIO});
    } else {
        std::cout << "no device node row: mknod needs root here\n";
    }
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name);
        const mode_t before = ModeOf(path);
        EXPECT_EQ(AtomicFile::Refusal(path), c.refusal) << c.name;
        AtomicFile file;
        EXPECT_EQ(file.Open(path), c.refusal == 0) << c.name;
        if (c.refusal != 0) {
            ASSERT_TRUE(file.LastFailure()) << c.name;
            // ENOTDIR comes from the system, the others before anything is tried.
            EXPECT_EQ(file.LastFailure()->error, c.refusal) << c.name;
            EXPECT_EQ(ModeOf(path), before) << c.name;
        } else {
            ASSERT_TRUE(file.Write("new", 3) && file.Commit()) << c.name;
        }
    }
    EXPECT_TRUE(S_ISLNK(ModeOf(folder.file("link-to-regular"))));
    EXPECT_EQ(ReadBytes(regular), (Bytes{'n', 'e', 'w'})); // through the link
    EXPECT_EQ(ModeOf(regular) & 07777, 0640u);             // the replaced file's mode kept
    EXPECT_EQ(ReadBytes(readOnly), Bytes(4, 1));
    std::vector<std::string> expected = {"fifo", "folder",    "link-to-fifo", "link-to-regular",
                                         "new",  "read-only", "regular",      "socket"};
    if (device) {
        expected.insert(expected.begin(), "device");
    }
    EXPECT_EQ(NamesIn(folder.path()), expected); // no temporary file anywhere
    ::close(socketFd);
}

// A private file is the user's alone whatever the umask, new or replacing a readable one.
TEST(AtomicFile, APrivateFileIsTheUsersAloneWhateverTheUmask) {
    ScratchFolder folder;
    for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        const mode_t old = ::umask(umask);
        const std::string fresh = folder.file("fresh-" + std::to_string(umask));
        const std::string shared = folder.file("shared-" + std::to_string(umask));
        WriteBytes(shared, Bytes(4, 1));
        ::chmod(shared.c_str(), 0664);
        EXPECT_TRUE(Write(fresh, AtomicFile::Access::Private));
        EXPECT_TRUE(Write(shared, AtomicFile::Access::Private));
        ::umask(old);
        EXPECT_EQ(ModeOf(fresh) & 07777, 0600u) << umask;
        EXPECT_EQ(ModeOf(shared) & 07777, 0600u) << umask;
    }
}

// A signal that ends the program while a file is half written removes its temporary file, and
// the program still ends by that signal.
TEST(AtomicFile, ASignalRemovesTheTemporaryFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchFolder folder;
        const std::string target = folder.file("target");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(signal, SIG_DFL);
            RemoveTemporaryFilesOnSignals();
            AtomicFile file;
            AtomicFile other; // two at once: every listed file goes
            if (!file.Open(target) || !file.Write("half", 4) || !other.Open(target + "-2")) {
                ::_exit(3);
            }
            ::kill(::getpid(), signal);
            ::_exit(4); // not reached: the handler ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal << " exited " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{}) << signal;
    }
}

// A killed run's temporary files go with the next write into their folder; those of a process
// that still runs, and files merely named alike, stay.
TEST(AtomicFile, TheNextWriteRemovesTemporaryFilesOfEndedRuns) {
    ScratchFolder folder;
    const std::string dead = ".brusvit-" + std::to_string(DeadPid()) + "-7.tmp";
    const std::string live = ".brusvit-" + std::to_string(::getppid()) + "-7.tmp";
    const std::vector<std::string> alike = {".brusvit-x-7.tmp", ".brusvit-12-7.tmp.keep",
                                            "brusvit-1-7.tmp"};
    for (const std::string& name : alike) {
        WriteBytes(folder.file(name), Bytes(1, 1));
    }
    WriteBytes(folder.file(dead), Bytes(1, 1));
    WriteBytes(folder.file(live), Bytes(1, 1));
    ASSERT_TRUE(Write(folder.file("out")));
    std::vector<std::string> expected = alike;
    expected.push_back(live);
    expected.push_back("out");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder.path()), expected);
}

} // namespace
