/*
 * Checks that unsaved work survives a run that ends without deleting it, and that runs are not
 * offered the same file at once. A RecoverySession keeps a recovery file and a lock file named
 * after its id. While the lock is held the file belongs to that run; once it is free,
 * OrphanedRecoveryFiles lists the file, ClaimOrphanedRecoveryFile takes it for one run and
 * RemoveRecoveryFile deletes it. The id is passed in, so several sessions in one process can play
 * several runs; real processes are forked where a race or a sudden end matters. Designs are
 * compared as serialized bytes.
 */
#include "failure_reason.h"
#include "project/ProjectFile.h"
#include "project/Recovery.h"
#include "project_test_files.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

Scene DefaultBlock() {
    Scene scene;
    BuildDefaultBlock(scene.design, 1);
    scene.design.MuscleRate = 0.01f;
    return scene;
}

// Serializes again what was loaded, so that the result can be compared directly with
// SerializeProject of the scene that was written. A failed load is reported but does not end the
// test, because a gtest ASSERT cannot be used in a function that returns a value.
Bytes DesignIn(const fs::path& file) {
    const LoadResult loaded = LoadProjectFile(file.string());
    EXPECT_TRUE(loaded.ok()) << ReasonOf(loaded.failure);
    Scene scene;
    InstallDesign(scene, loaded.design);
    return SerializeProject(scene);
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Judges the name itself and not what it points to, so a symbolic link whose target is gone still
// counts as existing.
bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

void SetModified(const fs::path& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Makes a folder refuse new files for the life of the guard, also for root (whom permission
// bits do not stop).
class LockedFolder {
  public:
    // Mode 0500 takes away writing only, so files in the folder can still be opened. A failure to
    // lock is not reported here: a test must ask locked() before it expects a refusal.
    explicit LockedFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            locked_ = ::chmod(folder_.c_str(), 0500) == 0;
        } else {
            locked_ = SetImmutable(true);
        }
    }
    // Gives writing back. A guard declared after the scratch folder is destroyed before it, so the
    // folder can be changed again by the time the scratch folder goes.
    ~LockedFolder() {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0700);
        } else if (locked_) {
            SetImmutable(false);
        }
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return locked_; }

  private:
    // Reads the flags first and changes one bit, because FS_IOC_SETFLAGS replaces the whole set.
    // Returns false when the folder cannot be opened, the file system has no such flags or the
    // process may not set them.
    bool SetImmutable(bool on) const {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool done = false;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return done;
    }

    fs::path folder_;
    bool locked_ = false;
};

// A variable counts only when it holds an absolute path; an empty or relative one is treated like
// an unset one. With "state" and "/home/u" the first is passed over and the answer is
// /home/u/.local/state/brusvit; with "state" and "" nothing is left and there is no folder.
TEST(RecoveryFolder, ComesFromAnAbsoluteXdgStateHomeElseFromAnAbsoluteHome) {
    struct Case {
        const char* xdgStateHome;
        const char* home;
        std::optional<fs::path> folder;
    };
    const Case cases[] = {
        {"/var/state", "/home/u", fs::path("/var/state/brusvit")},
        {"/var/state/", nullptr, fs::path("/var/state/brusvit")},
        {"", "/home/u", fs::path("/home/u/.local/state/brusvit")},
        {"state", "/home/u", fs::path("/home/u/.local/state/brusvit")},
        {nullptr, "/home/u", fs::path("/home/u/.local/state/brusvit")},
        {nullptr, nullptr, std::nullopt},
        {"state", "", std::nullopt},
        {"", "home/u", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string label = std::string("XDG_STATE_HOME=") +
                                  (c.xdgStateHome ? c.xdgStateHome : "(unset)") +
                                  " HOME=" + (c.home ? c.home : "(unset)");
        EXPECT_EQ(RecoveryFolder(c.xdgStateHome, c.home), c.folder) << label;
    }
}

TEST(RecoverySession, WritesADesignThatLoadsBackAndRemoveDeletesIt) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "state" / "brusvit";
    const fs::path outside = scratch.path() / "outside.sv2";
    WriteBytes(outside.string(), Bytes(8, 7));
    {
        RecoverySession session(folder, 1001);
        ASSERT_TRUE(session.active()) << session.message();
        EXPECT_TRUE(session.message().empty());
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(folder.parent_path()), 0700u);
        EXPECT_EQ(session.recoveryFile(), folder / "recovery-1001.sv2");
        EXPECT_EQ(session.lockFile(), folder / "recovery-1001.lock");

        const Scene block = DefaultBlock();
        const SaveResult saved = session.Write(block);
        ASSERT_TRUE(saved.ok()) << ReasonOf(saved.failure);
        EXPECT_EQ(DesignIn(session.recoveryFile()), SerializeProject(block));
        ASSERT_TRUE(session.Write(Scene{}).ok());
        EXPECT_EQ(DesignIn(session.recoveryFile()), SerializeProject(Scene{}));

        EXPECT_TRUE(session.Remove());
        EXPECT_FALSE(Exists(session.recoveryFile()));
        // Remove deletes the saved work but keeps the lock, so the session stays alive under its
        // id and can write again, as it does below.
        EXPECT_TRUE(Exists(session.lockFile()));
        EXPECT_TRUE(session.Remove()); // nothing left to delete

        // A link planted under the recovery file's name is replaced, not written through.
        fs::create_symlink(outside, session.recoveryFile());
        ASSERT_TRUE(session.Write(block).ok());
        // symlink_status looks at the name itself. A check that followed links would see a regular
        // file even if the link were still there.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(session.recoveryFile())));
        EXPECT_EQ(ReadBytes(outside.string()), Bytes(8, 7));
        EXPECT_TRUE(session.Remove());
    }
    EXPECT_TRUE(NamesIn(folder).empty()); // the lock file went with the session
}

// The recovery file holds unsaved work: it is the user's alone whatever the umask, and stays so
// when a file readable by others was planted under its name.
TEST(RecoverySession, TheRecoveryFileIsTheUsersAloneWhateverTheUmask) {
    ScratchFolder scratch;
    RecoverySession session(scratch.path(), 1001);
    ASSERT_TRUE(session.active()) << session.message();
    // With a umask of 0 the system takes no bits away from a new file, so the 0600 below can come
    // only from the mode the session asks for or sets.
    const mode_t old = ::umask(0);
    ASSERT_TRUE(session.Write(DefaultBlock()).ok());
    EXPECT_EQ(ModeOf(session.recoveryFile()), 0600u);
    ::chmod(session.recoveryFile().c_str(), 0666);
    // The existing file is now readable and writable by everyone. A recovery write must not carry
    // that mode over, although an ordinary SaveProjectFile does keep the mode of the file it
    // replaces.
    ASSERT_TRUE(session.Write(Scene{}).ok());
    ::umask(old);
    EXPECT_EQ(ModeOf(session.recoveryFile()), 0600u);
}

// Runs started at the same moment each claim a different file an ended run left, never the
// same one: four processes racing for three files hold three claims at once, and the fourth
// gets none. A claim released without removing leaves the file to be offered again; one
// removed leaves nothing.
TEST(RecoveryClaim, RunsStartedTogetherNeverOfferTheSameFile) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    for (const pid_t ended : {1001, 1002, 1003}) {
        // Each session ends with its turn of the loop and without Remove, which leaves
        // recovery-1001.sv2 to recovery-1003.sv2 with no lock held on them.
        RecoverySession session(folder, ended);
        ASSERT_TRUE(session.Write(DefaultBlock()).ok());
    }
    constexpr int kRuns = 4;
    // Three pipes set the order: start holds the children back until all are forked, claimed
    // brings one byte from each to the parent, and finish keeps their claims held until the parent
    // has heard from all four.
    int claimed[2];
    int start[2];
    int finish[2];
    ASSERT_EQ(::pipe(claimed), 0);
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(finish), 0);
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char go = 0;
            (void)!::read(start[0], &go, 1); // all start together
            // Held in a local variable across the read on finish. The _exit then runs no
            // destructor, so the claim ends with the process and the kernel lets go of its lock.
            const std::unique_ptr<RecoveryClaim> claim =
                ClaimOrphanedRecoveryFile(folder, ::getpid());
            // One byte a run: the ended run's id less 1000, or 0 for none.
            const std::string name = claim ? claim->file().filename().string() : "";
            // For recovery-1002.sv2, 17 characters long, the index is 12, the 2 before the dot.
            // One digit is enough because the ids differ only in their last one.
            const char which = claim ? static_cast<char>(name[name.size() - 5] - '0') : 0;
            (void)!::write(claimed[1], &which, 1);
            (void)!::read(finish[0], &go, 1); // the claims held until every run has claimed
            ::_exit(0);
        }
        children.push_back(child);
    }
    const std::string go(kRuns, 'g');
    ASSERT_EQ(::write(start[1], go.data(), go.size()), kRuns);
    std::vector<int> got;
    for (int run = 0; run < kRuns; ++run) {
        char which = 0;
        // Blocks until another run has reported. After four bytes every claim has been made and
        // none has been given up yet.
        ASSERT_EQ(::read(claimed[0], &which, 1), 1);
        got.push_back(which);
    }
    ASSERT_EQ(::write(finish[1], go.data(), go.size()), kRuns);
    for (const pid_t child : children) {
        ::waitpid(child, nullptr, 0);
    }
    for (int fd : {claimed[0], claimed[1], start[0], start[1], finish[0], finish[1]}) {
        ::close(fd);
    }
    std::sort(got.begin(), got.end());
    // Arrival order is up to the scheduler, hence the sort. A file claimed twice would show as a
    // repeated number, such as 0, 1, 1, 2.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));

    // Released claims leave the files to be offered; a claim held keeps its file from others.
    std::unique_ptr<RecoveryClaim> first = ClaimOrphanedRecoveryFile(folder, 2001);
    ASSERT_TRUE(first);
    EXPECT_EQ(OrphanedRecoveryFiles(folder, 2002).size(), 2u);
    std::unique_ptr<RecoveryClaim> second = ClaimOrphanedRecoveryFile(folder, 2002);
    ASSERT_TRUE(second);
    EXPECT_NE(second->file(), first->file());
    const fs::path removed = first->file();
    EXPECT_TRUE(first->Remove());
    EXPECT_FALSE(Exists(removed));
    second.reset();
    EXPECT_EQ(OrphanedRecoveryFiles(folder, 2003).size(), 2u);
    EXPECT_EQ(NamesIn(folder).size(), 2u); // no lock file left by a claim
}

TEST(RecoverySession, AnotherRunOffersTheFileOnlyAfterTheFirstEndsWithoutRemovingIt) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    const Scene block = DefaultBlock();
    std::optional<RecoverySession> first(std::in_place, folder, 1001);
    RecoverySession second(folder, 1002);
    ASSERT_TRUE(first->active() && second.active());
    ASSERT_TRUE(first->Write(block).ok());
    ASSERT_TRUE(second.Write(Scene{}).ok());
    const fs::path firstFile = first->recoveryFile();
    const fs::path firstLock = first->lockFile();

    // Both sessions belong to this one process, so the lock has to count between two holders in
    // one process as well as between processes.
    EXPECT_TRUE(OrphanedRecoveryFiles(folder, 1002).empty());
    EXPECT_TRUE(OrphanedRecoveryFiles(folder, 1003).empty()); // a third run sees both alive
    EXPECT_FALSE(RemoveRecoveryFile(firstFile));
    EXPECT_TRUE(Exists(firstFile));

    first.reset(); // ends without Remove, as a crash would leave it
    // An orderly end takes the lock file along and leaves the recovery file. A process that dies
    // leaves both, which the next test covers.
    EXPECT_FALSE(Exists(firstLock));
    const std::vector<fs::path> offered = OrphanedRecoveryFiles(folder, 1002);
    ASSERT_EQ(offered, std::vector<fs::path>{firstFile});
    EXPECT_EQ(DesignIn(offered[0]), SerializeProject(block));

    EXPECT_TRUE(RemoveRecoveryFile(offered[0]));
    EXPECT_FALSE(Exists(firstFile));
    EXPECT_TRUE(OrphanedRecoveryFiles(folder, 1002).empty());
    EXPECT_EQ(NamesIn(folder),
              (std::vector<std::string>{"recovery-1002.lock", "recovery-1002.sv2"}));
}

TEST(RecoverySession, AProcessThatDiesWithoutCleaningUpLeavesItsFileToBeOffered) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other run: writes its file, then ends the way a crash would, running no destructor.
        RecoverySession session(folder, ::getpid());
        const char status = session.Write(DefaultBlock()).ok() ? 'y' : 'n';
        (void)!::write(ready[1], &status, 1);
        char go = 0;
        (void)!::read(finish[0], &go, 1);
        ::_exit(0);
    }
    char status = 0;
    // Waiting for this byte means the child has its file and lock in place before the parent
    // looks.
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'y');
    const fs::path file = folder / ("recovery-" + std::to_string(child) + ".sv2");
    const fs::path lock = folder / ("recovery-" + std::to_string(child) + ".lock");
    EXPECT_TRUE(OrphanedRecoveryFiles(folder, ::getpid()).empty());
    EXPECT_FALSE(RemoveRecoveryFile(file));

    const char go = 1;
    ASSERT_EQ(::write(finish[1], &go, 1), 1);
    int exitStatus = 0;
    ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) {
        ::close(fd);
    }
    // Has to come before the next call, because OrphanedRecoveryFiles deletes the lock file of a
    // dead run while it looks.
    EXPECT_TRUE(Exists(lock)); // the kernel dropped the lock, the file stays
    EXPECT_EQ(OrphanedRecoveryFiles(folder, ::getpid()), std::vector<fs::path>{file});
    EXPECT_EQ(DesignIn(file), SerializeProject(DefaultBlock()));
    EXPECT_FALSE(Exists(lock)); // a dead run's lock file is cleared on the way
    EXPECT_TRUE(RemoveRecoveryFile(file));
    EXPECT_TRUE(NamesIn(folder).empty());
}

// Process ids are used again, so a new run may be given the id of a dead one. Its first write
// would destroy the unsaved work if the old file kept the name, so that file is moved to another
// name first.
TEST(RecoverySession, AStartUnderADeadRunsProcessIdMovesItsFileAsideToBeOffered) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    const Scene block = DefaultBlock();
    {
        RecoverySession dead(folder, 1001);
        ASSERT_TRUE(dead.Write(block).ok());
    }
    RecoverySession reborn(folder, 1001);
    ASSERT_TRUE(reborn.active()) << reborn.message();
    ASSERT_TRUE(reborn.Write(Scene{}).ok());

    const std::vector<fs::path> offered = OrphanedRecoveryFiles(folder, 1001);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_NE(offered[0], reborn.recoveryFile());
    EXPECT_EQ(DesignIn(offered[0]), SerializeProject(block));
    EXPECT_EQ(DesignIn(reborn.recoveryFile()), SerializeProject(Scene{}));
    EXPECT_TRUE(RemoveRecoveryFile(offered[0]));
    EXPECT_TRUE(Exists(reborn.recoveryFile()));
}

TEST(OrphanedRecoveryFiles, NewestFirstTiesByNameAndOnlyRegularFilesNamedLikeOurs) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "brusvit";
    fs::create_directory(folder);
    const fs::path outside = scratch.path() / "outside.sv2";
    WriteBytes(outside.string(), Bytes(8, 7));
    const time_t base = 1700000000;
    struct Offered {
        const char* name;
        time_t age;
    };
    // Expected order: newest first; recovery-20 and recovery-4 tie and go by name.
    const Offered offered[] = {
        {"recovery-3.sv2", 0},    {"recovery-20.sv2", 10}, {"recovery-4.sv2", 10},
        {"recovery-5-2.sv2", 20}, {"recovery-11.sv2", 30},
    };
    // Both tied files are 10 seconds old. As text recovery-20 comes before recovery-4, because '2'
    // is less than '4'; by number it would be the other way round.
    for (const Offered& o : offered) {
        WriteBytes((folder / o.name).string(), Bytes(24, 0));
        SetModified(folder / o.name, base - o.age);
    }
    WriteBytes((folder / "recovery-11.lock").string(), {}); // an ended run's lock file
    WriteBytes((folder / "recovery-13.lock").string(), {}); // and one with no recovery file

    // Not offered, and nothing here may be opened in a way that waits.
    ASSERT_EQ(::mkfifo((folder / "recovery-6.sv2").c_str(), 0600), 0);
    fs::create_symlink(outside, folder / "recovery-1.sv2");
    fs::create_directory(folder / "recovery-7.sv2");
    WriteBytes((folder / "recovery-10.sv2").string(), Bytes(24, 0)); // its lock cannot be judged
    // Opening a named pipe can wait for its other end, so the lock has to be tried without
    // waiting. While the lock cannot be judged, the file is held back.
    ASSERT_EQ(::mkfifo((folder / "recovery-10.lock").c_str(), 0600), 0);
    WriteBytes((folder / "recovery-12.sv2").string(), Bytes(24, 0)); // the asking run's own
    // Names that come close: a leading zero, no number, a letter, an extra ending, one number too
    // many, another word. The accepted shapes are those of recovery-3.sv2 and recovery-5-2.sv2.
    for (const char* name : {"recovery-08.sv2", "recovery-.sv2", "recovery-x.sv2",
                             "recovery-9.sv2.tmp", "recovery-1-2-3.sv2", "other.sv2"}) {
        WriteBytes((folder / name).string(), Bytes(24, 0));
    }

    std::vector<fs::path> expected;
    for (const Offered& o : offered) {
        expected.push_back(folder / o.name);
    }
    EXPECT_EQ(OrphanedRecoveryFiles(folder, 12), expected);
    // Listing also clears away the lock files of ended runs, even one without a recovery file, but
    // leaves the pipe it could not judge.
    EXPECT_FALSE(Exists(folder / "recovery-11.lock"));
    EXPECT_FALSE(Exists(folder / "recovery-13.lock"));
    EXPECT_TRUE(Exists(folder / "recovery-10.lock"));

    // Removal refuses the same things and never reaches through the link.
    for (const char* name :
         {"recovery-1.sv2", "recovery-6.sv2", "recovery-7.sv2", "recovery-10.sv2", "other.sv2"}) {
        EXPECT_FALSE(RemoveRecoveryFile(folder / name)) << name;
        EXPECT_TRUE(Exists(folder / name)) << name;
    }
    EXPECT_EQ(ReadBytes(outside.string()), Bytes(8, 7));
    EXPECT_TRUE(OrphanedRecoveryFiles(scratch.path() / "missing", 12).empty());
}

TEST(RecoverySession, AnUnusableFolderGivesAnInactiveSessionThatSaysWhy) {
    ScratchFolder scratch;
    WriteBytes(scratch.file("file"), Bytes(1, 1));
    const fs::path shared = scratch.path() / "shared";
    const fs::path readOnly = scratch.path() / "read-only";
    fs::create_directory(readOnly);
    const LockedFolder guard(readOnly);

    // A live run already holds the lock of the id the new session is given.
    RecoverySession live(shared, 1001);
    ASSERT_TRUE(live.Write(DefaultBlock()).ok());

    struct Case {
        std::optional<fs::path> folder;
        std::string reason;
        bool needsLockedFolder;
    };
    const Case cases[] = {
        {std::nullopt, "не найдена папка для него", false},
        {scratch.path() / "file" / "brusvit",
         "не удалось создать папку «" + (scratch.path() / "file" / "brusvit").string() +
             "»: в пути есть имя, которое не является папкой",
         false},
        {shared,
         "не удалось заблокировать файл «" + (shared / "recovery-1001.lock").string() +
             "»: файл занят",
         false},
        {readOnly,
         "не удалось заблокировать файл «" + (readOnly / "recovery-1001.lock").string() +
             "»: нет прав доступа",
         true},
    };
    for (const Case& c : cases) {
        if (c.needsLockedFolder && !guard.locked()) {
            continue; // this file system cannot make a folder refuse new files
        }
        const std::string label = c.folder ? c.folder->string() : "(none)";
        RecoverySession session(c.folder, 1001);
        EXPECT_FALSE(session.active()) << label;
        EXPECT_EQ(session.message().rfind("Файл восстановления не ведётся: " + c.reason, 0), 0u)
            << session.message();
        const SaveResult saved = session.Write(DefaultBlock());
        EXPECT_FALSE(saved.ok()) << label;
        // An inactive session refuses to write but gives no reason with the result. The
        // explanation is in message(), so a caller that needs it has to take it from there.
        EXPECT_TRUE(ReasonOf(saved.failure).empty()) << ReasonOf(saved.failure);
        // Called to show that an inactive session deletes nothing: for the shared folder its id
        // names the live run's own file.
        session.Remove();
    }
    // The refused session left the live run's file and lock alone.
    EXPECT_EQ(DesignIn(live.recoveryFile()), SerializeProject(DefaultBlock()));
    EXPECT_TRUE(OrphanedRecoveryFiles(shared, 1002).empty());
}

TEST(RecoverySession, AFailedWriteGivesAMessageAndKeepsThePreviousFile) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "brusvit";
    RecoverySession session(folder, 1001);
    ASSERT_TRUE(session.Write(DefaultBlock()).ok());
    SaveResult saved;
    {
        const LockedFolder guard(folder);
        if (!guard.locked()) {
            GTEST_SKIP() << "cannot make a folder refuse new files here";
        }
        // The old file could still be opened for writing in such a folder. The failure rests on
        // Write putting the new bytes into a new file first, which is also what keeps the previous
        // one whole.
        saved = session.Write(Scene{});
    }
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(
        ReasonOf(saved.failure).find("«" + session.recoveryFile().string() + "»: нет прав доступа"),
        std::string::npos)
        << ReasonOf(saved.failure);
    EXPECT_EQ(DesignIn(session.recoveryFile()), SerializeProject(DefaultBlock()));
    EXPECT_EQ(NamesIn(folder),
              (std::vector<std::string>{"recovery-1001.lock", "recovery-1001.sv2"}));
}

} // namespace
