/*
 * Checks how clicks in polygon mode build up the corner list, first through PointerPressed and
 * then by calling AppendPolygonCorner directly. After each series of clicks the tests compare the
 * design's vertex array, its count and its shown flag.
 */
#include "edit/Compaction.h"
#include "edit/Pointer.h"
#include "edit/Polygon.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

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
        scene.editor.EditMode = kPolygonMode;
        for (int point : c.clicks) {
            // The hot point is set by hand in place of hovering. The grid has points 0 to 7, so of
            // 4, 9, 7 only two become corners.
            scene.editor.HotPoint = point;
            PointerPressed(scene, kLeftButton, 0);
        }
        EXPECT_EQ(scene.design.PolygonVertices, c.corners);
        EXPECT_EQ(scene.design.PolygonCount, static_cast<int>(c.corners.size()));
        EXPECT_EQ(scene.design.PolygonShown, c.shown);
    }
}

// After a deletion the arrays hold one zero element that is not a corner.
TEST(AppendPolygonCorner, ContinuesAfterADeletion) {
    Scene scene = GridScene(3, 1, 2);
    // The count stays at 0, so appending corner 0 is no repeat of this element.
    scene.design.PolygonVertices = {0};
    AppendPolygonCorner(scene, 0);
    AppendPolygonCorner(scene, 2);
    EXPECT_EQ(scene.design.PolygonVertices, (std::vector<int>{0, 2}));
    EXPECT_EQ(scene.design.PolygonShown, kTrue);
}

} // namespace
