#include "scene/SceneBuilders.h"
#include "view/PolygonScreen.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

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
