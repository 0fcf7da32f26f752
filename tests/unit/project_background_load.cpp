// The loader on threads of its own, as the window runs it: two loads at once give what one
// gives alone, and a stop asked for from another thread ends a load between chunks. Built also
// under ThreadSanitizer, which sees any state the loads would share.

#include "edit/ConnectWithinRadius.h"
#include "failure_reason.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BackgroundLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brusvit-background-load-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A grid linked to its neighbours: thousands of records, several chunks of reading.
    std::string WriteGrid(const char* name, int side) {
        Scene scene = GridScene(side, side, 1);
        EXPECT_EQ(SoedinTochkiVRadiuse(scene, 1.5f), ConnectOutcome::Connected);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(SaveProjectFile(path, scene).ok());
        return path;
    }

    fs::path dir_;
};

std::vector<std::uint8_t> BytesOf(LoadResult loaded) {
    Scene scene;
    InstallDesign(scene, std::move(loaded.design));
    return SerializeProject(scene);
}

TEST_F(BackgroundLoad, TwoLoadsAtOnceGiveWhatOneGivesAlone) {
    const std::string a = WriteGrid("a.sv2", 60);
    const std::string b = WriteGrid("b.sv2", 40);
    const std::vector<std::uint8_t> aloneA = BytesOf(LoadProjectFile(a));
    const std::vector<std::uint8_t> aloneB = BytesOf(LoadProjectFile(b));
    LoadResult fromA, fromB;
    std::atomic<int> reports{0};
    const auto count = [&reports](std::uint64_t, std::uint64_t) {
        ++reports;
        return true;
    };
    std::thread first([&] { fromA = LoadProjectFile(a, count); });
    std::thread second([&] { fromB = LoadProjectFile(b, count); });
    first.join();
    second.join();
    ASSERT_TRUE(fromA.ok()) << ReasonOf(fromA.failure);
    ASSERT_TRUE(fromB.ok()) << ReasonOf(fromB.failure);
    EXPECT_EQ(BytesOf(std::move(fromA)), aloneA);
    EXPECT_EQ(BytesOf(std::move(fromB)), aloneB);
    EXPECT_GE(reports.load(), 2);
}

TEST_F(BackgroundLoad, AStopFromAnotherThreadEndsTheLoad) {
    const std::string path = WriteGrid("big.sv2", 120);
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    LoadResult result;
    std::thread worker([&] {
        result = LoadProjectFile(path, [&](std::uint64_t, std::uint64_t) {
            started = true;
            // Holds the load at its first report until the other thread has asked it to stop,
            // so that the stop always lands before the end.
            while (!stop.load())
                std::this_thread::yield();
            return false;
        });
    });
    while (!started.load())
        std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(ReasonOf(result.failure).find("загрузка отменена"), std::string::npos)
        << ReasonOf(result.failure);
    EXPECT_EQ(result.design.Points.count(), 0);
}

} // namespace
