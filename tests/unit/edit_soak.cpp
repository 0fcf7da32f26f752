// A soak of random editing in the normal test run: a hundred thousand operations as the window
// delivers them, every one checked (soak_operations.h). The edit-soak tool runs the same
// operations for as long as it is asked to.

#include "soak_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 20250611;
constexpr std::uint64_t kOperations = 100000;

TEST(EditSoak, RandomEditsKeepTheDesignWholeAndTheHistoryExact) {
    soak::SoakOptions options;
    options.seed = kSeed;
    soak::EditSoak run(options);
    while (run.StepCount() < kOperations && run.Step()) {
    }
    ASSERT_TRUE(run.Finish()) << run.Failure();
    ASSERT_EQ(run.StepCount(), kOperations);

    // A soak that never reaches a state checks nothing there: every operation ran, chains and
    // muscles were made, the history's bound dropped steps, and each editor index went stale
    // while the code had to take it for none.
    const soak::SoakCounts& counts = run.Counts();
    for (int k = 0; k < soak::kOpCount; ++k) {
        EXPECT_GT(counts.operations[static_cast<std::size_t>(k)], 0u)
            << soak::OpName(static_cast<soak::Op>(k));
    }
    EXPECT_GT(counts.pointsAdded, 1000u);
    EXPECT_GT(counts.linksAdded, 1000u);
    EXPECT_GT(counts.musclesMade, 100u);
    EXPECT_GT(counts.beeps, 0u);
    EXPECT_GT(counts.droppedSteps, 0u);
    EXPECT_GT(counts.undone, 1000u);
    EXPECT_GT(counts.redone, 1000u);
    EXPECT_GT(counts.historyWalks, 100u);
    EXPECT_GT(counts.staleHotPoint, 0u);
    EXPECT_GT(counts.staleHotLink, 0u);
    EXPECT_GT(counts.staleSelectedLink, 0u);
    EXPECT_GT(counts.staleHeldPoint, 0u);
    EXPECT_GE(counts.mostCorners, 3);
    // The generator keeps the scene small, so that a long soak stays fast.
    EXPECT_LE(counts.mostPoints, 2 * options.pointCap);
    EXPECT_LE(counts.mostLinks, 3 * options.linkCap);
}

// The same operations under a history of a few kilobytes, so that the byte budget, not the
// step bound, drops the oldest steps, often several at once.
TEST(EditSoak, TightHistoryBudgetStillUndoesExactly) {
    soak::SoakOptions options;
    options.seed = kSeed + 3;
    options.historySteps = 40;
    options.historyBytes = 8 << 10;
    options.historyWalkEvery = 16;
    soak::EditSoak run(options);
    while (run.StepCount() < 20000 && run.Step()) {
    }
    ASSERT_TRUE(run.Finish()) << run.Failure();
    EXPECT_GT(run.Counts().droppedSteps, 1000u);
    EXPECT_LE(run.History().StepCount(), 40u);
}

// A failure is reported by its seed and step, which only helps if a seed always makes the same
// run.
TEST(EditSoak, OneSeedMakesOneRun) {
    soak::SoakOptions options;
    options.seed = kSeed + 1;
    soak::EditSoak first(options);
    soak::EditSoak second(options);
    for (int k = 0; k < 3000; ++k) {
        ASSERT_TRUE(first.Step()) << first.Failure();
        ASSERT_TRUE(second.Step()) << second.Failure();
    }
    EXPECT_TRUE(SameDesign(first.CurrentScene().design, second.CurrentScene().design));
    EXPECT_EQ(first.History().UndoCount(), second.History().UndoCount());
    EXPECT_EQ(first.Counts().recordedSteps, second.Counts().recordedSteps);

    options.seed = kSeed + 2;
    soak::EditSoak other(options);
    for (int k = 0; k < 3000; ++k) {
        ASSERT_TRUE(other.Step()) << other.Failure();
    }
    EXPECT_FALSE(SameDesign(first.CurrentScene().design, other.CurrentScene().design));
}

// The checks must see a broken design, or a soak that passes proves nothing. Each fault is
// planted in the start-up block (18 points, 153 links) the soak begins with.
TEST(EditSoak, ChecksFindPlantedFaults) {
    const struct {
        const char* name;
        std::function<void(Design&)> plant;
        const char* reported;
    } cases[] = {
        {"link past the last point", [](Design& d) { d.Links[5].P2 = 18; },
         "but the points end at 17"},
        {"link before the first point", [](Design& d) { d.Links[5].P1 = -1; },
         "but the points end at 17"},
        {"dead point left behind", [](Design& d) { d.Points[3].Alive = kFalse; },
         "point 3 is not alive"},
        {"dead link left behind", [](Design& d) { d.Links[7].Alive = kFalse; },
         "link 7 is not alive"},
        {"link to itself", [](Design& d) { d.Links[0].P2 = d.Links[0].P1; }, "to itself"},
        {"pair joined twice", [](Design& d) { d.Links[1] = d.Links[0]; }, "a second time"},
        {"corner past the points",
         [](Design& d) {
             d.PolygonVertices = {2, 18};
             d.PolygonCount = 2;
             d.PolygonShown = kTrue;
         },
         "polygon corner 1 names point 18"},
        {"two corners not shown",
         [](Design& d) {
             d.PolygonVertices = {2, 3};
             d.PolygonCount = 2;
         },
         "is not shown"},
        {"change outside the history", [](Design& d) { d.Points[4].X += 1; },
         "not the one at the history's position"},
        {"selection outside the history", [](Design& d) { d.Points[4].Selected = kTrue; },
         "not the one at the history's position"},
    };
    for (const auto& c : cases) {
        soak::EditSoak run(soak::SoakOptions{});
        ASSERT_TRUE(run.CheckAfterOperation() && run.CheckCostly()) << c.name << "\n"
                                                                    << run.Failure();
        c.plant(run.MutableScene().design);
        EXPECT_FALSE(run.CheckAfterOperation() && run.CheckCostly()) << c.name;
        EXPECT_NE(run.Failure().find(c.reported), std::string::npos) << c.name << "\n"
                                                                     << run.Failure();
    }
}

} // namespace
