#include "edit/Compaction.h"
#include "edit/Pointer.h"
#include "edit/Polygon.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(AppendPolygonCorner, OnlyAnImmediateRepeatIsRefused) {
    struct Case {
        std::vector<int> clicks;
        std::vector<int> corners;
        Bool16 shown;
    };
    const Case cases[] = {
        {{4}, {4}, kFalse},
        {{4, 4, 7}, {4, 7}, kTrue},
        {{4, 7, 4}, {4, 7, 4}, kTrue},
        {{4, 9, 7}, {4, 7}, kTrue}, // 9 is not a point
    };
    for (const Case& c : cases) {
        Scene scene = GridScene(8, 1, 2);
        scene.EditMode = kPolygonMode;
        for (int point : c.clicks) {
            scene.HotPoint = point;
            PointerPressed(scene, kLeftButton, 0);
        }
        EXPECT_EQ(scene.PolygonVertices, c.corners);
        EXPECT_EQ(scene.PolygonCount, static_cast<int>(c.corners.size()));
        EXPECT_EQ(scene.PolygonScreen.size(), c.corners.size());
        EXPECT_EQ(scene.PolygonShown, c.shown);
    }
}

// After a deletion the arrays hold one zero element that is not a corner.
TEST(AppendPolygonCorner, ContinuesAfterADeletion) {
    Scene scene = GridScene(3, 1, 2);
    scene.PolygonVertices = {0};
    scene.PolygonScreen = {PixelPoint{}};
    AppendPolygonCorner(scene, 0);
    AppendPolygonCorner(scene, 2);
    EXPECT_EQ(scene.PolygonVertices, (std::vector<int>{0, 2}));
    EXPECT_EQ(scene.PolygonShown, kTrue);
}

TEST(FillPolygonScreen, PixelsOfTheCornersThatExist) {
    Scene scene = GridScene(3, 1, 2);
    scene.Points[1].X = 10;
    scene.Points[1].Y = 10;
    scene.Points[2].GoalX = 10;
    scene.Points[2].GoalY = 20;
    scene.Points[0].X = std::numeric_limits<float>::quiet_NaN();
    scene.Points[0].Y = 1e30f;
    scene.PolygonVertices = {1, 5, 2, 0};
    scene.PolygonScreen.resize(4);
    scene.PolygonCount = 4;

    ASSERT_EQ(FillPolygonScreen(scene, false), 3);
    EXPECT_EQ(scene.PolygonScreen[0].x, 69);
    EXPECT_EQ(scene.PolygonScreen[0].y, 65);
    EXPECT_EQ(scene.PolygonScreen[1].x, 31); // 4.5 x 6.87 = 30.915
    EXPECT_EQ(scene.PolygonScreen[2].x, 0);
    EXPECT_EQ(scene.PolygonScreen[2].y, 1000000000);

    ASSERT_EQ(FillPolygonScreen(scene, true), 3);
    EXPECT_EQ(scene.PolygonScreen[1].x, 69);
    EXPECT_EQ(scene.PolygonScreen[1].y, 130); // 20 x 6.49 = 129.8
}

} // namespace
