/*
 * Exercises RedBazaClear, which drops dead points and links from a scene in place and renumbers
 * whatever refers to the points that moved. The random test copies the records first, runs a slow
 * reference over the copies and compares the two results record by record. The other tests build
 * small grids whose outcome can be worked out by hand: shifted indices, empty scenes, links
 * without a valid end, polygon corners. Expected values have to be taken before the call, since
 * nothing of the old numbering is left after it.
 */
#include "edit/Compaction.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Floats are compared with ==, so a record holding a NaN would not even match its own copy; the
// scenes compared here must be built from ordinary numbers.
bool SamePoint(const ScenePoint& a, const ScenePoint& b) {
    return a.X == b.X && a.PosX == b.PosX && a.VelX == b.VelX && a.GoalX == b.GoalX && a.Y == b.Y &&
           a.PosY == b.PosY && a.VelY == b.VelY && a.GoalY == b.GoalY && a.Selected == b.Selected &&
           a.GoalCount == b.GoalCount && a.Alive == b.Alive;
}

bool SameLink(const SceneLink& a, const SceneLink& b) {
    return a.P1 == b.P1 && a.P2 == b.P2 && a.IsMuscle == b.IsMuscle &&
           a.MusclePhase == b.MusclePhase && a.RestLength == b.RestLength &&
           a.MuscleBias == b.MuscleBias && a.TargetLength == b.TargetLength &&
           a.Selected == b.Selected && a.Stiffness == b.Stiffness && a.Alive == b.Alive;
}

// The compaction written the long way: one pass over the links for every point, each endpoint
// renumbered before the point's own death is counted.
void ReferenceCompaction(std::vector<ScenePoint>& points, std::vector<SceneLink>& links) {
    // g is the number of dead points met so far, and so the distance each later point moves down.
    int g = 0;
    const int lastPoint = static_cast<int>(points.size()) - 1;
    for (int k = 0; k <= lastPoint; ++k) {
        // k - g is never above k, so the write cannot land on a record that is still to be read.
        points[k - g] = points[k];
        for (SceneLink& link : links) {
            // An end rewritten to k - g is at or below k while later rounds look for larger
            // numbers, so no end is renumbered twice. With point 1 dead, an end of 3 becomes 2,
            // and round 2 is already over.
            if (link.P1 == k) {
                link.P1 = static_cast<std::int16_t>(k - g);
            }
            if (link.P2 == k) {
                link.P2 = static_cast<std::int16_t>(k - g);
            }
        }
        // Counting comes after the links, so an end naming dead point k gets the slot that the
        // next live point will take. Ends are not checked for that here, which is why the scenes
        // given to this function keep live links off dead points.
        if (points[k].Alive == kFalse) {
            ++g;
        }
    }
    points.resize(points.size() - g);
    int h = 0;
    const int lastLink = static_cast<int>(links.size()) - 1;
    // The same shift for links, decided by the link's own Alive alone.
    for (int k = 0; k <= lastLink; ++k) {
        links[k - h] = links[k];
        if (links[k].Alive == kFalse) {
            ++h;
        }
    }
    links.resize(links.size() - h);
}

// Records with distinct contents; live links join live points only, as every editor path
// leaves them, while dead links may name anything.
Scene RandomScene(std::mt19937& rng, int points, int links, double deadShare) {
    Scene scene = EmptyScene();
    // The share has to lie between 0 and 1; 0 leaves every point alive and 1 kills them all.
    std::bernoulli_distribution dead(deadShare);
    for (int i = 0; i < points; ++i) {
        const int index = AddPoint(scene, static_cast<float>(i) + 0.5f, static_cast<float>(i % 7));
        ScenePoint& p = scene.design.Points[index];
        p.VelX = static_cast<float>(rng() % 100);
        p.Selected = ToBool16(rng() % 2 == 0);
        p.Alive = ToBool16(!dead(rng));
    }
    // Collected once all points have drawn their fate, so a live link can pick from the whole
    // list.
    std::vector<int> live;
    for (int i = 0; i < points; ++i) {
        if (scene.design.Points[i].Alive == kTrue) {
            live.push_back(i);
        }
    }
    for (int j = 0; j < links; ++j) {
        // With no live point a link has to be dead. The test on live also comes first so that the
        // remainder by live.size() below is never taken with zero.
        const bool alive = !live.empty() && !dead(rng);
        // The + 1 lets a dead link name the index just past the last point, and keeps the divisor
        // above zero in a scene with no points. Both ends are drawn independently, so a live link
        // may join a point to itself.
        const int p1 = alive ? live[rng() % live.size()] : static_cast<int>(rng() % (points + 1));
        const int p2 = alive ? live[rng() % live.size()] : static_cast<int>(rng() % (points + 1));
        const int index = AddLink(scene, p1, p2);
        // The link's number serves as a label: two links with the same ends still differ, so a
        // swapped order is noticed.
        scene.design.Links[index].MusclePhase = static_cast<float>(j);
        scene.design.Links[index].Alive = ToBool16(alive);
    }
    return scene;
}

TEST(RedBazaClear, MatchesTheLongFormOnRandomScenes) {
    // The fixed seed repeats the same sequence in each run, so a failing round number can be run
    // again.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int points = static_cast<int>(rng() % 40);
        const int links = static_cast<int>(rng() % 80);
        // The divisor is a double on purpose: the shares are 0, 1/3, 2/3 and 1, where an integer
        // division would give 0, 0, 0 and 1.
        const double deadShare = (round % 4) / 3.0; // none, some, most, all dead
        Scene scene = RandomScene(rng, points, links, deadShare);
        std::vector<ScenePoint> expectedPoints(scene.design.Points.begin(),
                                               scene.design.Points.end());
        std::vector<SceneLink> expectedLinks(scene.design.Links.begin(), scene.design.Links.end());
        ReferenceCompaction(expectedPoints, expectedLinks);

        // Cleared so that the check at the end of the round shows the call itself setting it.
        scene.SceneReady = kFalse;
        RedBazaClear(scene);

        // The sizes are asserted before the loops, which would otherwise index past the shorter of
        // the two lists.
        ASSERT_EQ(scene.design.LastPoint(), static_cast<int>(expectedPoints.size()) - 1);
        ASSERT_EQ(scene.design.LastLink(), static_cast<int>(expectedLinks.size()) - 1);
        for (int i = 0; i <= scene.design.LastPoint(); ++i) {
            ASSERT_TRUE(SamePoint(scene.design.Points[i], expectedPoints[i])) << "round " << round;
        }
        for (int j = 0; j <= scene.design.LastLink(); ++j) {
            ASSERT_TRUE(SameLink(scene.design.Links[j], expectedLinks[j])) << "round " << round;
        }
        EXPECT_EQ(scene.SceneReady, kTrue);
    }
}

TEST(RedBazaClear, DeadMiddlePointMovesTheRestDown) {
    Scene scene = GridScene(5, 1, 1);
    AddLink(scene, 3, 4);
    AddLink(scene, 2, 4);
    AddLink(scene, 4, 0);
    // Points 3 and 4 move to 2 and 3, so link 3-4 becomes 2-3 and link 4-0 becomes 3-0. Link 1 is
    // dead itself and goes, which moves link 2 into its place.
    scene.design.Points[2].Alive = kFalse;
    scene.design.Links[1].Alive = kFalse;
    // Index 2 is the last of three links and only two remain, so the kept value lies past the end
    // afterwards. Code that compacts a scene has to reset or recheck such indices itself.
    scene.editor.HotLink = 2;
    scene.editor.SelectedLink = 1;
    RedBazaClear(scene);

    ASSERT_EQ(scene.design.LastPoint(), 3);
    EXPECT_EQ(scene.design.Points[2].X, 3.5f);
    EXPECT_EQ(scene.design.Points[3].X, 4.5f);
    ASSERT_EQ(scene.design.LastLink(), 1);
    EXPECT_EQ(scene.design.Links[0].P1, 2);
    EXPECT_EQ(scene.design.Links[0].P2, 3);
    EXPECT_EQ(scene.design.Links[1].P1, 3);
    EXPECT_EQ(scene.design.Links[1].P2, 0);
    EXPECT_EQ(scene.editor.HotLink, 2); // indices held elsewhere are not renumbered
    EXPECT_EQ(scene.editor.SelectedLink, 1);
}

TEST(RedBazaClear, EmptyAndAllDeadScenes) {
    Scene empty = EmptyScene();
    empty.SceneReady = kFalse;
    RedBazaClear(empty);
    EXPECT_EQ(empty.design.LastPoint(), -1);
    EXPECT_EQ(empty.design.LastLink(), -1);
    EXPECT_EQ(empty.SceneReady, kTrue);

    Scene scene = GridScene(3, 2, 2);
    AddLink(scene, 1, 0);
    for (ScenePoint& p : scene.design.Points) {
        p.Alive = kFalse;
    }
    scene.design.Links[0].Alive = kFalse;
    RedBazaClear(scene);
    EXPECT_EQ(scene.design.LastPoint(), -1);
    EXPECT_EQ(scene.design.LastLink(), -1);
}

// Links that would end up naming an unrelated point, or none, are removed with their point.
TEST(RedBazaClear, RemovesLiveLinksToDeadOrMissingPoints) {
    // None of the five links is marked dead, so those that disappear do so because of their ends.
    Scene scene = GridScene(4, 1, 1);
    AddLink(scene, 1, 0);  // stays
    AddLink(scene, 2, 0);  // names the dead point 2
    AddLink(scene, 3, 9);  // names no point
    AddLink(scene, -1, 3); // names the spare
    AddLink(scene, 3, 1);  // stays, renumbered
    scene.design.Points[2].Alive = kFalse;
    RedBazaClear(scene);

    ASSERT_EQ(scene.design.LastLink(), 1);
    EXPECT_EQ(scene.design.Links[0].P1, 1);
    EXPECT_EQ(scene.design.Links[0].P2, 0);
    // The old link 3-1: point 3 moved down past the dead point 2, point 1 lies below it and keeps
    // its number.
    EXPECT_EQ(scene.design.Links[1].P1, 2);
    EXPECT_EQ(scene.design.Links[1].P2, 1);
}

TEST(RedBazaClear, PolygonCornersFollowTheirPoints) {
    struct Case {
        const char* name;
        std::vector<int> corners;
        std::vector<int> dead;
        std::vector<int> expected;
        // Two remaining corners are enough to keep the polygon shown; with one or none it is
        // hidden.
        Bool16 shownAfter;
    };
    // The grid has points 0 to 4. With corners 4, 1, 3 and point 1 dead, corner 1 goes, 4 becomes
    // 3 and 3 becomes 2. Corner 7 goes although nothing died, as it names no point. Corners 2, 1,
    // 2 without point 1 become 1, 1: equal neighbours are not merged and count as two.
    const Case cases[] = {
        {"nothing dead", {4, 1, 3}, {}, {4, 1, 3}, kTrue},
        {"lower point dead", {4, 1, 3}, {0}, {3, 0, 2}, kTrue},
        {"corner dead", {4, 1, 3}, {1}, {3, 2}, kTrue},
        {"down to one corner", {4, 1}, {1}, {3}, kFalse},
        {"all corners dead", {4, 1}, {1, 4}, {}, kFalse},
        {"corner past the points", {4, 7, 2}, {}, {4, 2}, kTrue},
        {"repeat left by a removal", {2, 1, 2}, {1}, {1, 1}, kTrue},
    };
    for (const Case& c : cases) {
        Scene scene = GridScene(5, 1, 1);
        scene.design.PolygonVertices = c.corners;
        // The count is stored beside the corners and has to agree with them, before the call and
        // after it.
        scene.design.PolygonCount = static_cast<int>(c.corners.size());
        scene.design.PolygonShown = kTrue;
        for (int d : c.dead) {
            scene.design.Points[d].Alive = kFalse;
        }
        RedBazaClear(scene);
        EXPECT_EQ(scene.design.PolygonVertices, c.expected) << c.name;
        EXPECT_EQ(scene.design.PolygonCount, static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(scene.design.PolygonShown, c.shownAfter) << c.name;
    }
}

// After a deletion the arrays hold one zero element that is not a corner; it stays as it is.
TEST(RedBazaClear, DeletedPolygonStaysDeleted) {
    Scene scene = GridScene(3, 1, 1);
    scene.design.PolygonVertices = {0};
    scene.design.PolygonCount = 0;
    // Point 0 is the one the leftover zero would name. If that element were treated as a corner,
    // it would be removed with the point and the size would drop to 0.
    scene.design.Points[0].Alive = kFalse;
    RedBazaClear(scene);
    EXPECT_EQ(scene.design.PolygonVertices.size(), 1u);
    EXPECT_EQ(scene.design.PolygonCount, 0);
    EXPECT_EQ(scene.design.PolygonShown, kFalse);
}

} // namespace
