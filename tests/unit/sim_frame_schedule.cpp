// Which ticks of a run are shown and how long each frame stands, in ticks and in GIF's
// hundredths of a second.

#include "sim/FrameSchedule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(FrameSchedule, ShowsPlayEveryKthTickAndTheLastEachUntilTheNext) {
    struct Case {
        int ticks, every;
        std::vector<std::pair<int, int>> shown; // tick, ticks it stands for
    };
    const Case cases[] = {
        {10, 4, {{0, 4}, {4, 4}, {8, 2}, {10, 4}}}, // the last one a whole step
        {8, 4, {{0, 4}, {4, 4}, {8, 4}}},
        {3, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {0, 5, {{0, 5}}}, // Play is all there is
        {2, 5, {{0, 2}, {2, 5}}},
    };
    for (const Case& c : cases) {
        const FrameSchedule schedule(c.ticks, c.every);
        std::vector<std::pair<int, int>> shown;
        for (int tick = 0; tick <= c.ticks; ++tick) {
            if (schedule.Shows(tick)) {
                shown.emplace_back(tick, schedule.TicksShown(tick));
                EXPECT_EQ(schedule.GifDelay(tick), GifDelayForTicks(schedule.TicksShown(tick)));
            }
        }
        EXPECT_EQ(shown, c.shown) << c.ticks << " ticks, every " << c.every;
    }
}

TEST(GifDelayForTicks, RoundsTicksToHundredths) {
    const std::pair<int, int> cases[] = {
        {0, 1},   {1, 2},    {2, 3},     {3, 5},         {4, 6},           {8, 13},
        {24, 38}, {64, 100}, {100, 156}, {41943, 65535}, {1 << 30, 65535},
    };
    for (const auto& [ticks, hundredths] : cases) {
        EXPECT_EQ(GifDelayForTicks(ticks), hundredths) << ticks << " ticks";
    }
}

} // namespace
