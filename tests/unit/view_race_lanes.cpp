// The race's lanes: at the arena's camera each lane is the design's own animation frame under
// its label strip, and on the long track the camera keeps the leader in view.

#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "view/AnimationFrame.h"
#include "view/RaceLanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

Scene Playing(Scene scene) {
    RandomSequence random;
    EXPECT_TRUE(StartAnimation(scene, random, 1));
    return scene;
}

// A scene whose points all sit at x.
Scene At(float x) {
    Scene scene = Playing(WalkerScene());
    for (ScenePoint& p : scene.sim.Points) {
        p.PosX = x;
        p.GoalX = x;
    }
    return scene;
}

} // namespace

TEST(RaceLanes, EachLaneIsTheDesignsFrameUnderItsLabel) {
    const Scene walker = Playing(WalkerScene());
    const Scene block = Playing(DefaultScene());
    RaceLanes lanes(3);
    ASSERT_EQ(lanes.Height(), 3 * (kRaceLabelHeight + kSceneViewPixelHeight));
    lanes.Draw({&walker, &block, &walker}, {"walker.sv2  place 1", "", "3"}, 0);

    for (int lane = 0; lane < 3; ++lane) {
        const Scene& shown = lane == 1 ? block : walker;
        RasterSurface pic = MakeSceneViewSurface();
        RasterSurface grafik = MakeMusclePanelSurface();
        PolygonPixels polygon;
        DrawAnimationFrame(shown, pic, grafik, polygon);
        pic.Refresh();
        const std::uint32_t* top =
            lanes.Pixels() + static_cast<std::size_t>(lane) * lanes.LaneHeight() * lanes.Width();
        const std::uint32_t* view =
            top + static_cast<std::size_t>(kRaceLabelHeight) * lanes.Width();
        EXPECT_EQ(std::memcmp(view, pic.ScreenPixels(),
                              sizeof(std::uint32_t) * kSceneViewPixelWidth * kSceneViewPixelHeight),
                  0)
            << "lane " << lane;

        // The label's ink lies in the strip below its top edge; an empty label leaves it blank.
        int ink = 0;
        for (int y = 1; y < kRaceLabelHeight; ++y) {
            for (int x = 0; x < lanes.Width(); ++x) {
                ink += top[y * lanes.Width() + x] == 0xFF000000u ? 1 : 0;
            }
        }
        EXPECT_EQ(ink > 0, lane != 1) << "lane " << lane;
    }
}

TEST(RaceLanes, TheLongTracksCameraFollowsTheLeader) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> centres;
        TrackShape track;
        float cameraX;
    };
    const Case cases[] = {
        {{500, 20}, TrackShape::Arena, 0},   // the arena stays as the window shows it
        {{20, 40}, TrackShape::Long, 0},     // within the arena's first half
        {{20, 500}, TrackShape::Long, 435},  // the leader in the middle
        {{nan, 300}, TrackShape::Long, 235}, // a design gone non-finite leads nothing
        {{20000}, TrackShape::Long, 9870},   // the far wall at the view's right edge
    };
    for (const Case& c : cases) {
        std::vector<Scene> scenes;
        for (float x : c.centres) {
            scenes.push_back(At(x));
        }
        std::vector<const Scene*> shown;
        for (const Scene& scene : scenes) {
            shown.push_back(&scene);
        }
        EXPECT_EQ(RaceCameraX(shown, c.track), c.cameraX) << c.centres.back();
    }

    // Seen through a camera that moved, the design keeps its place in the view.
    const Scene near = At(20);
    const Scene far = At(520);
    RaceLanes lanes(1);
    RaceLanes moved(1);
    lanes.Draw({&near}, {""}, 0);
    moved.Draw({&far}, {""}, 500);
    EXPECT_EQ(std::memcmp(lanes.Pixels(), moved.Pixels(),
                          sizeof(std::uint32_t) * lanes.Width() * lanes.Height()),
              0);
}
