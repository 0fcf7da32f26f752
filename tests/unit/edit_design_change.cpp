#include "edit/Compaction.h"
#include "edit/ConnectWithinRadius.h"
#include "edit/DesignChange.h"
#include "edit/DesignHistory.h"
#include "edit/Selection.h"
#include "project/FileCommands.h"
#include "project/ProjectFile.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

std::vector<std::uint8_t> FileBytes(const Design& design) {
    Scene scene;
    scene.design = design;
    return SerializeProject(scene);
}

// Applies `change` to `design`, which must then be `want` to the saved byte; the change then
// leads back.
void ExpectCrossesTo(DesignChange& change, Design& design, const Design& want, const char* way) {
    change.Apply(design);
    EXPECT_TRUE(SameDesign(design, want)) << way;
    EXPECT_EQ(FileBytes(design), FileBytes(want)) << way;
}

// 300 points with 1500 links (ten a point), two of them marked, a polygon and a muscle: an
// edit of one point touches a few hundred of its 67 KB.
Scene Base() {
    Scene scene = RandomLinksScene(300, 1500, 7);
    scene.design.Points[3].Selected = kTrue;
    scene.design.Points[4].Selected = kTrue;
    scene.design.Links[10].IsMuscle = kTrue;
    scene.design.PolygonVertices = {1, 2, 250};
    scene.design.PolygonCount = 3;
    scene.design.PolygonShown = kTrue;
    scene.design.MuscleRate = 0.25f;
    return scene;
}

TEST(DesignChange, EveryEditIsUndoneAndRedoneToTheSameBytes) {
    constexpr std::size_t kWhole = 0; // may hold as much as the design before
    const struct {
        const char* name;
        std::function<void(Scene&)> edit;
        std::size_t mostBytes;
    } cases[] = {
        {"move a point", [](Scene& s) { s.design.Points[7].X += 1; }, 512},
        {"add a point", [](Scene& s) { AddPoint(s, 3.5f, 4.5f); }, 512},
        {"delete a point, not yet compacted", [](Scene& s) { s.design.Points[9].Alive = kFalse; },
         512},
        {"delete a point with its links",
         [](Scene& s) {
             MarkOnly(s, 150);
             DeleteMarked(s);
         },
         1024},
        {"delete the first point: every index moves",
         [](Scene& s) {
             MarkOnly(s, 0);
             DeleteMarked(s);
         },
         1024},
        {"delete the last point",
         [](Scene& s) {
             MarkOnly(s, 299);
             DeleteMarked(s);
         },
         1024},
        {"compaction of scattered dead records",
         [](Scene& s) {
             for (int k : {2, 40, 41, 42, 200}) {
                 s.design.Points[k].Alive = kFalse;
             }
             for (int k : {0, 700, 1499}) {
                 s.design.Links[k].Alive = kFalse;
             }
             RedBazaClear(s);
         },
         4096},
        {"toggle a mark", [](Scene& s) { ToggleMark(s, 20); }, 512},
        {"mark all", [](Scene& s) { MarkAll(s); }, kWhole},
        {"a link made a muscle", [](Scene& s) { s.design.Links[600].IsMuscle = kTrue; }, 512},
        {"duplicate the marked points", [](Scene& s) { DuplicateMarked(s); }, 1024},
        {"a polygon corner added",
         [](Scene& s) {
             s.design.PolygonVertices.push_back(17);
             s.design.PolygonCount = 4;
         },
         512},
        {"the polygon deleted",
         [](Scene& s) {
             s.design.PolygonVertices.clear();
             s.design.PolygonCount = 0;
             s.design.PolygonShown = kFalse;
         },
         512},
        {"the muscle rate", [](Scene& s) { s.design.MuscleRate = -0.0f; }, 512},
        {"connect within a radius", [](Scene& s) { SoedinTochkiVRadiuse(s, 4.0f); }, kWhole},
        {"New", [](Scene& s) { NewProject(s); }, kWhole},
        {"Load of another design", [](Scene& s) { s.design = WalkerScene().design; }, kWhole},
        {"another design of the same size",
         [](Scene& s) { s.design = RandomLinksScene(300, 1500, 8).design; }, kWhole},
    };
    const Scene base = Base();
    const std::size_t whole = SnapshotBytes({base.design, {}, {}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = base;
        c.edit(scene);
        const Design after = scene.design;
        ASSERT_FALSE(SameDesign(after, base.design));
        // As the history keeps it: from the design after back to the one before.
        DesignChange change = DesignChange::Between(after, base.design);
        EXPECT_FALSE(change.Empty());
        EXPECT_LE(change.Bytes(), c.mostBytes == kWhole ? whole + 1024 : c.mostBytes);
        ExpectCrossesTo(change, scene.design, base.design, "undo");
        ExpectCrossesTo(change, scene.design, after, "redo");
        ExpectCrossesTo(change, scene.design, base.design, "undo again");
        ExpectCrossesTo(change, scene.design, after, "redo again");
    }
}

// Six equal points in a chain, and a ring link.
Scene Twins() {
    Scene twins = EmptyScene();
    for (int k = 0; k < 6; ++k) {
        AddPoint(twins, 5.5f, 5.5f);
    }
    for (int k = 0; k < 5; ++k) {
        AddLink(twins, k, k + 1);
    }
    AddLink(twins, 0, 5);
    return twins;
}

// Six points in a row with one link, from point 0 to point 2.
Scene Row() {
    Scene row = EmptyScene();
    for (int k = 0; k < 6; ++k) {
        AddPoint(row, 1.5f + k, 2.5f);
    }
    AddLink(row, 0, 2);
    return row;
}

// Equal records leave more than one way to line the designs up, and points added before others
// renumber them; whichever way the change takes, it must rebuild each side exactly, link ends
// included.
TEST(DesignChange, AmbiguousAlignmentsStillComeBackExactly) {
    const struct {
        const char* name;
        std::function<Scene()> before;
        std::function<void(Scene&)> edit;
    } cases[] = {
        {"a middle twin deleted", Twins,
         [](Scene& s) {
             MarkOnly(s, 2);
             DeleteMarked(s);
         }},
        {"the first two twins deleted", Twins,
         [](Scene& s) {
             MarkOnly(s, 0);
             AddMark(s, 1);
             DeleteMarked(s);
         }},
        {"a twin added", Twins, [](Scene& s) { AddPoint(s, 5.5f, 5.5f); }},
        {"a link's ends swapped", Twins,
         [](Scene& s) { std::swap(s.design.Links[2].P1, s.design.Links[2].P2); }},
        // Point k becomes k + 1 and the link (0, 2) becomes (0, 3): the new point's index
        // renumbered one way is that of the old first point, which is another point the other way.
        {"a point put in front, the link moved to it", Row,
         [](Scene& s) {
             IndexedArray<ScenePoint> points;
             points.rebuild(s.design.Points.count());
             points[0] = s.design.Points[0];
             points[0].Y += 3;
             std::copy(s.design.Points.begin(), s.design.Points.end(), points.begin() + 1);
             s.design.Points = points;
             s.design.Links[0].P2 = 3;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene before = c.before();
        Scene scene = before;
        c.edit(scene);
        const Design after = scene.design;
        for (int way = 0; way < 2; ++way) {
            // Each side as the one in place.
            const Design& here = way == 0 ? after : before.design;
            const Design& there = way == 0 ? before.design : after;
            Design design = here;
            DesignChange change = DesignChange::Between(here, there);
            ExpectCrossesTo(change, design, there, "there");
            ExpectCrossesTo(change, design, here, "back");
        }
    }
}

TEST(DesignChange, IdenticalDesignsMakeAnEmptyChange) {
    Design design = Base().design;
    design.Points[1].X = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(DesignChange::Between(design, Design(design)).Empty());
    EXPECT_TRUE(DesignChange::Between(EmptyScene().design, EmptyScene().design).Empty());
    Design flipped = design;
    flipped.Links[3].Stiffness = -flipped.Links[3].Stiffness; // 0.0 to -0.0
    EXPECT_FALSE(DesignChange::Between(flipped, design).Empty());
    Design stiffer = design;
    stiffer.LinkStiffness = 2;
    EXPECT_FALSE(DesignChange::Between(stiffer, design).Empty());
}

} // namespace
