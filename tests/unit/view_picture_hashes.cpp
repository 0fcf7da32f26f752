// Whole pictures of both views for a table of scenes, as 64-bit hashes of their pixels: any
// change to a single pixel of the editor picture or of an animation frame shows here. The scenes
// cover what the surfaces draw fast paths for: thousands of links of one colour, rings of every
// pen width the views use, selected bands, hover and link marks, the polygon, positions on and
// beyond the edges, and the rubber band drawn on the screen only.

#include "edit/ConnectWithinRadius.h"
#include "edit/EditModes.h"
#include "edit/Pointer.h"
#include "scene/PlaySwitch.h"
#include "scene/SceneBuilders.h"
#include "view/AnimationFrame.h"
#include "view/EditorView.h"
#include "view/RasterSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace {

std::uint64_t Fnv(std::uint64_t hash, const Pixel* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ pixels[i]) * 0x100000001b3ull;
    }
    return hash;
}

// Both images of both surfaces.
std::uint64_t PictureHash(const RasterSurface& pic, const RasterSurface& grafik) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const RasterSurface* s : {&pic, &grafik}) {
        const std::size_t n = static_cast<std::size_t>(s->PixelWidth()) * s->PixelHeight();
        hash = Fnv(hash, s->ScreenPixels(), n);
        hash = Fnv(hash, s->PersistentPixels(), n);
    }
    return hash;
}

// Marks every `every`-th point selected and makes every `muscleEvery`-th link a muscle with a
// bias and phase spread over the panel.
void MarkAndMuscle(Scene& scene, int every, int muscleEvery) {
    for (int k = 0; k <= scene.design.LastPoint(); k += every) {
        scene.design.Points[k].Selected = kTrue;
    }
    SelectLine(scene);
    for (int k = 0; k <= scene.design.LastLink(); k += muscleEvery) {
        SceneLink& link = scene.design.Links[k];
        link.IsMuscle = kTrue;
        link.MuscleBias = static_cast<float>((k % 17) / 17.0);
        link.MusclePhase = static_cast<float>((k % 29) / 2.0);
    }
}

Scene LargeEditorScene() {
    Scene scene = RandomLinksScene(2000, 40000, 2026);
    scene.editor.HotPoint = 0;
    return scene;
}

// Play from the design, then the points moved off their rest positions by a fixed pattern, so
// that the links show every strain colour without running the simulation.
Scene Played(Scene scene, float shake) {
    RandomSequence random;
    StartAnimation(scene, random, scene.design.LinkStiffness);
    int k = 0;
    for (ScenePoint& p : scene.sim.Points) {
        p.GoalX = static_cast<float>(p.X + shake * std::sin(k * 0.7));
        p.GoalY = static_cast<float>(p.Y + shake * std::cos(k * 1.3));
        ++k;
    }
    scene.sim.SimTime = 1.25f;
    return scene;
}

Scene LinkedGrid(int side, float spacing) {
    Scene scene = GridScene(side, side, spacing);
    SoedinTochkiVRadiuse(scene, 1.5f * spacing);
    scene.design.LinkStiffness = 1;
    return scene;
}

struct Case {
    const char* name;
    std::function<Scene()> make;
    bool frame; // an animation frame, else the editor picture
    std::uint64_t hash;
};

void Render(const Case& c, RasterSurface& pic, RasterSurface& grafik) {
    const Scene scene = c.make();
    PolygonPixels polygonScreen;
    if (c.frame) {
        DrawAnimationFrame(scene, pic, grafik, polygonScreen);
        pic.Refresh();
        grafik.Refresh();
    } else {
        Draw(scene, pic, grafik, polygonScreen);
    }
}

const Case kCases[] = {
    {"default block", [] { return DefaultScene(); }, false, 0x4d8e2982d7efdd2b},
    {"default block, hover",
     [] {
         Scene s = DefaultScene();
         s.editor.HotPoint = 4;
         return s;
     },
     false, 0xdad2f162e2b1d1ab},
    {"default block, selection and muscles",
     [] {
         Scene s = DefaultScene();
         MarkAndMuscle(s, 2, 5);
         s.editor.HotPoint = 3;
         return s;
     },
     false, 0xcba3962d02ab36b3},
    {"default block, link mode",
     [] {
         Scene s = DefaultScene();
         MarkAndMuscle(s, 3, 4);
         s.editor.EditMode = kLinkMode;
         s.editor.HotLink = 8;
         s.editor.SelectedLink = 152;
         return s;
     },
     false, 0x7771e5edc07356d5},
    {"default block, polygon mode",
     [] {
         Scene s = DefaultScene();
         s.design.PolygonVertices = {0, 5, 17, 12};
         s.design.PolygonCount = 4;
         s.design.PolygonShown = kTrue;
         s.editor.EditMode = kPolygonMode;
         s.editor.HotPoint = 5;
         return s;
     },
     false, 0x0ce1208e71716bab},
    {"large scene, hover", LargeEditorScene, false, 0x99e462b6b3d15f6b},
    {"large scene, selection and muscles",
     [] {
         Scene s = LargeEditorScene();
         MarkAndMuscle(s, 3, 11);
         return s;
     },
     false, 0x0b3aefbf05af3925},
    {"large scene, link mode",
     [] {
         Scene s = LargeEditorScene();
         MarkAndMuscle(s, 5, 7);
         s.editor.EditMode = kLinkMode;
         s.editor.HotLink = 77;
         s.editor.SelectedLink = 39999;
         return s;
     },
     false, 0xbd7f3b81e2a18839},
    {"points on and beyond the edges",
     [] {
         Scene s = EmptyScene();
         const float spots[][2] = {{0, 0},        {129.9f, 99.9f}, {-0.4f, 50},   {130.2f, 20},
                                   {60, -0.3f},   {60, 100.1f},    {-3e6f, 40},   {40, 4e7f},
                                   {0.5f, 99.5f}, {129.5f, 0.5f},  {65.5f, 50.5f}};
         for (const auto& p : spots) {
             AddPoint(s, p[0], p[1]);
         }
         for (int k = 1; k < 11; ++k) {
             AddLink(s, k - 1, k);
             AddLink(s, 10, k - 1);
         }
         MarkAndMuscle(s, 2, 3);
         s.editor.HotPoint = 0;
         return s;
     },
     false, 0x49acf3c61a0c64b1},
    {"frame: default block", [] { return Played(DefaultScene(), 0.05f); }, true,
     0xa7c13cb89dee894d},
    {"frame: 100 x 100 grid", [] { return Played(LinkedGrid(100, 1), 0.004f); }, true,
     0x6bb850ebe923068d},
    {"frame: 50 x 50 grid, wide pens, polygon",
     [] {
         Scene s = LinkedGrid(50, 2);
         MarkAndMuscle(s, 1000, 97);
         s.design.PolygonVertices = {0, 49, 2499, 2450};
         s.design.PolygonCount = 4;
         s.design.PolygonShown = kTrue;
         s.display.PicDrawWidth = 3;
         s.display.PicCircleRadius = 0.9f;
         return Played(std::move(s), 0.02f);
     },
     true, 0x798ba61e8ab10d77},
    {"frame: thin rings, even pen",
     [] {
         Scene s = LinkedGrid(30, 3);
         s.display.PicDrawWidth = 2;
         s.display.PicCircleRadius = 0.1f;
         return Played(std::move(s), 0.5f);
     },
     true, 0x7a38f831fd1f02cd},
    {"frame: points beyond the edges",
     [] {
         Scene s = LinkedGrid(12, 12);
         s.display.PicCircleRadius = 2.5f;
         Scene played = Played(std::move(s), 3);
         played.sim.Points[5].GoalX = -1e30f;
         played.sim.Points[6].GoalY = std::nanf("");
         played.sim.Points[7].GoalX = 2e9f;
         return played;
     },
     true, 0x822a55e6ab72e64d},
};

// Painted on one thread and on several: the pixels never depend on the count.
TEST(PictureHashes, EveryPictureOfTheTableIsUnchanged) {
    for (const int threads : {1, 4}) {
        for (const Case& c : kCases) {
            RasterSurface pic = MakeSceneViewSurface();
            RasterSurface grafik = MakeMusclePanelSurface();
            pic.SetDrawThreads(threads);
            Render(c, pic, grafik);
            EXPECT_EQ(PictureHash(pic, grafik), c.hash) << c.name << ", " << threads << " threads";
        }
    }
}

// The rubber band of an open chain goes to the screen image only and leaves the persistent one.
TEST(PictureHashes, RubberBandOverTheLargeScene) {
    RasterSurface pic = MakeSceneViewSurface();
    RasterSurface grafik = MakeMusclePanelSurface();
    Render(kCases[5], pic, grafik);
    pic.Refresh();
    pic.SetPersistentDrawing(false);
    pic.Circle(40.5f, 30.5f, kRubberBandRadius, kRubberBandColor);
    pic.Line(10.5f, 80.5f, 40.5f, 30.5f, kRubberBandColor);
    pic.SetPersistentDrawing(true);
    EXPECT_EQ(PictureHash(pic, grafik), 0x046070da63a7638fu);
}

} // namespace
