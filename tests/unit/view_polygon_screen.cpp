#include "scene/SceneBuilders.h"
#include "view/PolygonScreen.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FillPolygonScreen, PixelsOfTheCornersThatExist) {
    Scene scene = GridScene(3, 1, 2);
    scene.design.Points[1].X = 10;
    scene.design.Points[1].Y = 10;
    scene.design.Points[0].X = std::numeric_limits<float>::quiet_NaN();
    scene.design.Points[0].Y = 1e30f;
    scene.design.PolygonVertices = {1, 5, 2, 0};
    scene.design.PolygonCount = 4;
    scene.sim.Points = scene.design.Points;
    scene.sim.Points[2].GoalX = 10;
    scene.sim.Points[2].GoalY = 20;

    PolygonPixels screen;
    ASSERT_EQ(FillPolygonScreen(scene.design, screen), 3);
    EXPECT_EQ(screen[0].x, 69);
    EXPECT_EQ(screen[0].y, 65);
    EXPECT_EQ(screen[1].x, 31); // 4.5 x 6.87 = 30.915
    // A point that ran away is drawn as if it were 1e8 units out; NaN counts as 0.
    EXPECT_EQ(screen[2].x, 0);
    EXPECT_EQ(screen[2].y, 649000000);

    ASSERT_EQ(FillPolygonScreen(scene.design, scene.sim, screen), 3);
    EXPECT_EQ(screen[1].x, 69);
    EXPECT_EQ(screen[1].y, 130); // 20 x 6.49 = 129.8

    // The cache keeps its size once grown, so later frames allocate nothing.
    scene.design.PolygonCount = 1;
    ASSERT_EQ(FillPolygonScreen(scene.design, screen), 1);
    EXPECT_EQ(screen.size(), 4u);
}

} // namespace
