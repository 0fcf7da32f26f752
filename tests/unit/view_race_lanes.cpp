// The race's lanes: through the default view each lane is the design's own animation frame under
// its label strip, and on the long track the one camera follows the leader.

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
    lanes.Draw({&walker, &block, &walker}, {"walker.sv2  place 1", "", "3"}, FrameView{});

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

// One camera for every lane, the leader's: the design farthest right, as its own run's frames
// would follow it; a design gone non-finite leads nothing, and the arena's view never moves.
TEST(RaceLanes, TheLongTracksCameraFollowsTheLeader) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> centres;
        TrackShape track;
        int leader; // whose own frame's view the race takes; -1 none
    };
    const Case cases[] = {
        {{500, 20}, TrackShape::Arena, -1},
        {{20, 500, 300}, TrackShape::Long, 1},
        {{nan, 300}, TrackShape::Long, 1},
        {{nan}, TrackShape::Long, -1},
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
        const FrameView last{Camera{}, c.track};
        const FrameView expected =
            c.leader < 0 ? last : NextFrameView(last, scenes[static_cast<std::size_t>(c.leader)]);
        const FrameView next = NextRaceView(last, shown);
        EXPECT_EQ(next.camera, expected.camera) << c.centres.size() << " designs";
        EXPECT_EQ(next.track, c.track);
        if (c.leader >= 0) {
            EXPECT_GT(next.camera.left, 0) << "the leader is followed past the arena";
        }
    }

    // Every lane seen through the leader's camera is that design's own frame through it.
    const Scene near = At(20);
    const Scene far = At(520);
    const FrameView view = NextRaceView(FrameView{Camera{}, TrackShape::Long}, {&near, &far});
    RaceLanes lanes(2);
    lanes.Draw({&near, &far}, {"", ""}, view);
    RasterSurface pic = MakeSceneViewSurface();
    PolygonPixels polygon;
    DrawSceneFrame(far, pic, polygon, view);
    pic.Refresh();
    const std::uint32_t* second =
        lanes.Pixels() +
        (static_cast<std::size_t>(lanes.LaneHeight()) + kRaceLabelHeight) * lanes.Width();
    EXPECT_EQ(std::memcmp(second, pic.ScreenPixels(),
                          sizeof(std::uint32_t) * kSceneViewPixelWidth * kSceneViewPixelHeight),
              0);
}
