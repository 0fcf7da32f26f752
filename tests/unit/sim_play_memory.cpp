// What playing a large file costs in memory. The runner loads the file a chunk at a time into
// the design, hands the design's records over to the simulation at Play and ticks; at its peak
// it holds the simulation's records and the tick engine's arrays, and no second copy of the
// design. Every allocation of this program is counted (CountedHeap.h).

#include "CountedHeap.h"
#include "RandomFileDesign.h"
#include "project_test_files.h"

#include "project/DesignFile.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/SimulationRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// The heap's peak above what was live before, over loading `path` and playing one tick of it
// as the runner does, the records kept or handed over.
std::int64_t PeakOfOneTick(const std::string& path, DesignRecords records) {
    const std::int64_t before = gLiveBytes.load();
    gPeakBytes = before;
    {
        JsonLoadResult loaded = LoadDesignFile(path);
        EXPECT_TRUE(loaded.ok());
        Scene scene;
        RunStartup(scene, StartupParameters{});
        InstallDesign(scene, std::move(loaded.design));
        RandomSequence random;
        RunSettings settings;
        settings.Threads = 2;
        settings.Records = records;
        SimulationRun run(std::move(scene), random, settings);
        EXPECT_TRUE(run.PlayTo(1));
    }
    return gPeakBytes.load() - before;
}

TEST(PlayMemory, ATickOfALargeFileHoldsItsDesignOnce) {
    // 20 MB: 32,768 points and 420,000 links, a tenth of them muscles.
    const ScratchFolder folder;
    const std::string path = folder.file("large.sv2");
    {
        Scene scene;
        scene.design = RandomFileDesign<Design>(kMaxPoints, 420000);
        ASSERT_TRUE(SaveProjectFile(path, scene).ok());
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    const double designBytes = 32769.0 * sizeof(ScenePoint) + 420001.0 * sizeof(SceneLink);

    const std::int64_t kept = PeakOfOneTick(path, DesignRecords::Kept);
    const std::int64_t handedOver = PeakOfOneTick(path, DesignRecords::HandedOver);
    EXPECT_LE(static_cast<double>(handedOver), static_cast<double>(kept) - 0.95 * designBytes)
        << "handing the records over saves the design's copy";
    // The simulation's records (0.75 of the file) and the engine's arrays with what it builds
    // them from (1.31 of it with this many points: 2.06 in all).
    EXPECT_LE(static_cast<double>(handedOver), 2.1 * fileBytes)
        << handedOver / fileBytes << " x the file";
}

} // namespace
