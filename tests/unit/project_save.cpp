#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

Scene DefaultBlock() {
    Scene scene;
    BuildDefaultBlock(scene.design, 1);
    scene.design.MuscleRate = 0.01f;
    return scene;
}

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
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_TRUE(saved.message.empty());
    EXPECT_EQ(ReadBytes(path), SerializeProject(scene));
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"блок.sv2"}); // no leftovers

    const LoadResult loaded = LoadProjectFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    Scene reloaded;
    InstallDesign(reloaded, loaded.design);
    EXPECT_EQ(SerializeProject(reloaded), SerializeProject(scene));
}

TEST(ProjectSave, OverALongerFileLeavesExactlyTheNewSizeAndKeepsItsPermissions) {
    ScratchFolder folder;
    const std::string path = folder.file("old.sv2");
    WriteBytes(path, Bytes(10000, 0xAB));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(SaveProjectFile(path, Scene{}).ok);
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
    ASSERT_TRUE(SaveProjectFile(link, Scene{}).ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real).size(), 24u);
}

// Makes a folder refuse new files, also for root (whom permission bits do not stop).
class LockedFolder {
  public:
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
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(Contains(saved.message, "Не удалось сохранить проект «" + path + "»: нет прав"))
        << saved.message;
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
    const SaveResult saved = SaveProjectFile(path, Scene{});
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(Contains(saved.message, "нет прав доступа")) << saved.message;
    EXPECT_EQ(ReadBytes(path), Bytes(8, 7));
}

TEST(ProjectSave, BadTargetsFailWithAMessageAndTouchNothing) {
    ScratchFolder folder;
    const std::string file = folder.file("file.sv2");
    WriteBytes(file, Bytes(8, 7));
    fs::create_directory(folder.path() / "folder.sv2");
    WriteBytes(folder.file("folder.sv2/inside"), Bytes(3, 3));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.file("missing/new.sv2"), "папка не найдена"},
        {folder.file("file.sv2/new.sv2"), "в пути есть имя, которое не является папкой"},
        {folder.file("folder.sv2"), "это папка"},
        {folder.file(std::string(300, 'x') + ".sv2"), "слишком длинное имя"},
        {"", "папка не найдена"},
    };
    for (const Case& c : cases) {
        const SaveResult saved = SaveProjectFile(c.path, DefaultBlock());
        EXPECT_FALSE(saved.ok) << c.path;
        EXPECT_TRUE(Contains(saved.message, "«" + c.path + "»: " + c.reason)) << saved.message;
    }
    EXPECT_EQ(ReadBytes(file), Bytes(8, 7));
    EXPECT_EQ(ReadBytes(folder.file("folder.sv2/inside")), Bytes(3, 3));
    EXPECT_EQ(NamesIn(folder.path()).size(), 2u);
}

TEST(ProjectLoad, UnreadableOrDamagedFilesGiveAMessageNamingThePath) {
    ScratchFolder folder;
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
        EXPECT_FALSE(loaded.ok) << c.path;
        EXPECT_TRUE(
            Contains(loaded.message, "Не удалось открыть проект «" + c.path + "»: " + c.reason))
            << loaded.message;
    }
}

TEST(ProjectLoad, ReadsNoFurtherThanTheHeaderPromises) {
    ScratchFolder folder;
    const std::string path = folder.file("tail.sv2");
    Bytes bytes = FileOf({F(0), F(-1), F(0), F(1.5f), F(2.5f)});
    bytes.resize(1 << 20, 0xEE);
    WriteBytes(path, bytes);
    const LoadResult loaded = LoadProjectFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.design.Points.count(), 1);
    EXPECT_EQ(loaded.design.Points[0].Y, 2.5f);
}

} // namespace
