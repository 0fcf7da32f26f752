// The played states handed to a thread of their own: each copied as it was pushed, consumed in
// order, never more held than the slots, one too large to copy consumed on the pushing thread,
// and a consumer's failure ending the queue.

#include "scene/SceneBuilders.h"
#include "sim/PlayedStateQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

// A scene whose state tells the ticks apart: the clock and the first point say which it is.
Scene StateOfTick(const Scene& base, int tick) {
    Scene scene = base;
    scene.sim = {};
    scene.sim.Points = base.design.Points;
    scene.sim.Links = base.design.Links;
    scene.sim.SimTime = static_cast<float>(tick);
    scene.sim.Points[0].GoalX = static_cast<float>(10 * tick);
    return scene;
}

TEST(PlayedStateQueue, ConsumesACopyOfEveryStateInTheOrderPushed) {
    Scene base = WalkerScene();
    base.design.PolygonVertices = {0, 1, 2};
    base.design.PolygonCount = 3;
    base.design.PolygonShown = kTrue;
    std::vector<int> ticks;
    std::vector<float> times, goals;
    bool recordsLeftOut = true, polygonKept = true;
    {
        PlayedStateQueue queue(2, kAnySize, [&](const Scene& state, int tick) {
            // Slow enough that the producer waits for slots and reuses them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ticks.push_back(tick);
            times.push_back(state.sim.SimTime);
            goals.push_back(state.sim.Points[0].GoalX);
            recordsLeftOut =
                recordsLeftOut && state.design.LastPoint() == -1 && state.design.LastLink() == -1;
            polygonKept = polygonKept && state.design.PolygonVertices.size() == 3 &&
                          state.design.PolygonShown == kTrue;
            return true;
        });
        Scene scene = StateOfTick(base, 0);
        for (int tick = 0; tick < 12; ++tick) {
            scene = StateOfTick(base, tick);
            ASSERT_TRUE(queue.Push(scene, tick));
            scene.sim.SimTime = -1; // changed at once after the push: the copy is what counts
            scene.sim.Points[0].GoalX = -1;
        }
        EXPECT_TRUE(queue.Finish());
        EXPECT_FALSE(queue.Push(scene, 12)) << "nothing is queued after Finish";
    }
    ASSERT_EQ(ticks.size(), 12u);
    for (int tick = 0; tick < 12; ++tick) {
        EXPECT_EQ(ticks[tick], tick);
        EXPECT_EQ(times[tick], static_cast<float>(tick));
        EXPECT_EQ(goals[tick], static_cast<float>(10 * tick));
    }
    EXPECT_TRUE(recordsLeftOut);
    EXPECT_TRUE(polygonKept);
}

// A consumer held up keeps the producer waiting once every slot is taken, so a run never holds
// more copies than the slots.
TEST(PlayedStateQueue, AProducerAheadOfTheConsumerWaitsForASlot) {
    const Scene scene = StateOfTick(WalkerScene(), 0);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    PlayedStateQueue queue(3, kAnySize, [&](const Scene&, int) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return true;
    });
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int tick = 0; tick < 6; ++tick) {
            queue.Push(scene, tick);
            ++pushed;
        }
    });
    // One state in the consumer's hands and two waiting fill the three slots; the fourth push
    // waits however long the producer is given.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pushed.load() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed.load(), 3);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    producer.join();
    EXPECT_EQ(pushed.load(), 6);
    EXPECT_TRUE(queue.Finish());
}

TEST(PlayedStateQueue, AFailedConsumerDropsTheStatesAfterItAndStopsThePushes) {
    const Scene scene = StateOfTick(WalkerScene(), 0);
    std::vector<int> seen;
    PlayedStateQueue queue(2, kAnySize, [&](const Scene&, int tick) {
        seen.push_back(tick);
        return tick < 3;
    });
    int tick = 0;
    while (tick < 1000 && queue.Push(scene, tick)) {
        ++tick;
    }
    EXPECT_LT(tick, 1000) << "a push after the failure is refused";
    EXPECT_FALSE(queue.Finish());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

// A state larger than the queue copies is consumed on the pushing thread, after the states
// before it and before those after it.
TEST(PlayedStateQueue, AStateTooLargeToCopyIsConsumedOnThePushingThread) {
    const Scene small = StateOfTick(WalkerScene(), 0);
    Scene large = small;
    large.sim.Links.resizeKeep(999);
    const std::thread::id pusher = std::this_thread::get_id();
    std::vector<int> ticks;
    std::vector<bool> onPusher;
    PlayedStateQueue queue(2, ShownStateBytes(small), [&](const Scene& state, int tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ticks.push_back(tick);
        onPusher.push_back(std::this_thread::get_id() == pusher);
        EXPECT_EQ(state.sim.Links.count(), tick % 3 == 2 ? 1000 : small.sim.Links.count());
        return true;
    });
    for (int tick = 0; tick < 9; ++tick) {
        ASSERT_TRUE(queue.Push(tick % 3 == 2 ? large : small, tick));
    }
    EXPECT_TRUE(queue.Finish());
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(onPusher,
              (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
}

} // namespace
