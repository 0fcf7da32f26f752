/*
 * Exercises SoedinTochkiVRadiuse, which replaces a scene's links with one link for each pair of
 * points no farther apart than a given radius. Two slow references give the expected lists: a
 * plain loop over unordered pairs, and a loop over ordered pairs that then strikes out the
 * mirrored ones. Both read only the points, so the links a scene already has do not affect them.
 * Small scenes worked out by hand, random ones, distances at the rounding edge and extreme values
 * are compared link by link, order included. The last test checks that a refused or cancelled call
 * leaves the scene as it was.
 */
#include "edit/ConnectWithinRadius.h"
#include "scene/SceneBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stop_token>
#include <utility>
#include <vector>

namespace {

using Links = std::vector<std::pair<int, int>>;

// Keeps the stored order and the direction of each link, so comparing two such lists also fails on
// a link that is turned round or out of place.
Links LinksOf(const Scene& scene) {
    Links links;
    for (const SceneLink& link : scene.design.Links) {
        links.emplace_back(link.P1, link.P2);
    }
    return links;
}

// The result is rounded to a float before anyone compares it, and that decides pairs at the very
// edge: a distance of 3.0000001 rounds to 3 and passes a radius of 3, though as a double it would
// not.
float Distance(const ScenePoint& p, const ScenePoint& q) {
    // Widened before the subtraction, since the squares need the range: 3e38 squared is about
    // 9e76, far beyond a float.
    const double dx = static_cast<double>(p.X) - q.X;
    const double dy = static_cast<double>(p.Y) - q.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Every unordered pair, higher index first.
Links PlainPairs(const Scene& scene, float radius) {
    Links links;
    for (int b = 0; b <= scene.design.LastPoint(); ++b) {
        for (int a = 0; a < b; ++a) {
            // A NaN distance or radius fails this comparison, so such a pair gets no link.
            if (Distance(scene.design.Points[b], scene.design.Points[a]) <= radius) {
                links.emplace_back(b, a);
            }
        }
    }
    return links;
}

// Every ordered pair, then the earlier link of each mirror pair removed.
Links OrderedPairsWithoutMirrors(const Scene& scene, float radius) {
    struct Candidate {
        int p1, p2;
        bool alive;
    };
    // Each pair within the radius is listed twice, as (i, j) and as (j, i), grouped by the first
    // index.
    std::vector<Candidate> all;
    for (int i = 0; i <= scene.design.LastPoint(); ++i) {
        for (int j = 0; j <= scene.design.LastPoint(); ++j) {
            if (i != j && Distance(scene.design.Points[i], scene.design.Points[j]) <= radius) {
                all.push_back({i, j, true});
            }
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = 0; j < all.size(); ++j) {
            const bool same = (all[i].p1 == all[j].p1 && all[i].p2 == all[j].p2) ||
                              (all[i].p1 == all[j].p2 && all[i].p2 == all[j].p1);
            // Both must still be alive, or the later mirror would be struck out by the dead
            // earlier one and the pair would vanish. For three points in reach, 01, 02, 10, 12,
            // 20, 21 shrinks to 10, 20, 21, the same order as the plain loop gives.
            if (i != j && same && all[i].alive && all[j].alive) {
                all[i].alive = false;
            }
        }
    }
    Links links;
    for (const Candidate& c : all) {
        if (c.alive) {
            links.emplace_back(c.p1, c.p2);
        }
    }
    return links;
}

TEST(SoedinTochkiVRadiuse, ThreePointsAtGrowingRadii) {
    struct Case {
        float radius;
        Links expected;
    };
    // The points form a right triangle with sides 3, 4 and 5, so each step of the radius adds one
    // link. A distance equal to the radius counts as within it.
    const Case cases[] = {
        {2, {}},
        {3, {{1, 0}}},
        {4, {{1, 0}, {2, 0}}},
        {5, {{1, 0}, {2, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        Scene scene = EmptyScene();
        AddPoint(scene, 0.5f, 0.5f);
        AddPoint(scene, 3.5f, 0.5f);
        AddPoint(scene, 0.5f, 4.5f);
        ASSERT_EQ(SoedinTochkiVRadiuse(scene, c.radius), ConnectOutcome::Connected);
        EXPECT_EQ(LinksOf(scene), c.expected) << "radius " << c.radius;
    }
}

TEST(SoedinTochkiVRadiuse, ReplacesEveryLinkWithFreshOnes) {
    Scene scene = GridScene(2, 2, 1);
    AddPoint(scene, 0.5f, 0.5f); // on top of point 0
    // A diagonal of length 1.41, out of reach at radius 1, so it would stand out in the result if
    // it survived. The muscle flag and stiffness set on it show whether old values leak into the
    // new links.
    AddLink(scene, 3, 0);
    scene.design.Links[0].IsMuscle = kTrue;
    scene.design.Links[0].Stiffness = 1;
    scene.editor.SelectedLink = 0;
    scene.editor.Holding = kTrue;
    ASSERT_EQ(SoedinTochkiVRadiuse(scene, 1), ConnectOutcome::Connected);

    EXPECT_EQ(LinksOf(scene), (Links{{1, 0}, {2, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}}));
    for (const SceneLink& link : scene.design.Links) {
        EXPECT_EQ(link.Alive, kTrue);
        EXPECT_EQ(link.IsMuscle, kFalse);
        EXPECT_EQ(link.Stiffness, 0);
        // New links are left with a rest length of 0, not with the distance between their points.
        EXPECT_EQ(link.RestLength, 0);
        EXPECT_EQ(link.Selected, kFalse);
    }
    // The selected index referred to a link that no longer exists, so the selection and the hold
    // are dropped along with the old links.
    EXPECT_EQ(scene.editor.SelectedLink, -1);
    EXPECT_EQ(scene.editor.Holding, kFalse);
    EXPECT_EQ(scene.design.LastPoint(), 4);
}

TEST(SoedinTochkiVRadiuse, FewerThanTwoPointsLeaveNoLinks) {
    Scene scene = GridScene(1, 1, 1);
    // A link from the point to itself: it is removed and not made again, and having nothing to
    // connect still counts as success.
    AddLink(scene, 0, 0);
    ASSERT_EQ(SoedinTochkiVRadiuse(scene, 3), ConnectOutcome::Connected);
    EXPECT_EQ(scene.design.LastLink(), -1);
}

TEST(SoedinTochkiVRadiuse, SameLinksAsThePlainPairTest) {
    std::mt19937 rng(5);
    const float radii[] = {1, 1.5f, 2, 3, 7.25f, 10, 60, 120, 0, 0.001f};
    for (int round = 0; round < 60; ++round) {
        const int count = static_cast<int>(rng() % 600);
        // Placement and radius both follow the round number. With ten radii, the entries at even
        // places, such as 1 and 0, are tried on cell centres and those at odd places, such as 1.5
        // and 0.001, on free positions.
        const auto placement = round % 2 ? PointPlacement::Anywhere : PointPlacement::CellCentres;
        Scene scene = RandomPointsScene(count, rng(), placement);
        const float radius = radii[round % std::size(radii)];
        const Links expected = PlainPairs(scene, radius);
        ASSERT_EQ(SoedinTochkiVRadiuse(scene, radius), ConnectOutcome::Connected);
        ASSERT_EQ(LinksOf(scene), expected) << "round " << round << ", radius " << radius;
    }
}

TEST(SoedinTochkiVRadiuse, SameLinksAsTheMirrorRemovingProcedure) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        // Kept to 40 points because the reference compares every candidate with every other: up to
        // 1,560 ordered pairs, about 2.4 million comparisons.
        Scene scene = RandomPointsScene(40, seed);
        const Links expected = OrderedPairsWithoutMirrors(scene, 12);
        ASSERT_EQ(SoedinTochkiVRadiuse(scene, 12), ConnectOutcome::Connected);
        EXPECT_EQ(LinksOf(scene), expected);
    }
}

// Points on a circle of the radius around point 0 have distances on both sides of the radius
// by a rounding error, where holding the distance as a single decides.
TEST(SoedinTochkiVRadiuse, DistancesRoundedAtTheRadius) {
    struct Case {
        float centre;
        float radius;
    };
    // The larger the centre, the coarser the floats around it: near 100.5 neighbouring values are
    // about 7.6e-6 apart, so points meant to be at distance 1 land slightly inside or outside.
    // 1e-40 is below the smallest normal float.
    const Case cases[] = {{0.5f, 3}, {60.5f, 7.25f}, {10.5f, 1e-3f}, {0, 1e-40f}, {100.5f, 1}};
    for (const Case& c : cases) {
        Scene scene = EmptyScene();
        AddPoint(scene, c.centre, c.centre);
        for (int i = 0; i < 400; ++i) {
            // 400 steps of 0.0157 radians make about one full turn.
            const double angle = i * 0.0157;
            AddPoint(scene, static_cast<float>(c.centre + c.radius * std::cos(angle)),
                     static_cast<float>(c.centre + c.radius * std::sin(angle)));
        }
        const Links expected = PlainPairs(scene, c.radius);
        ASSERT_EQ(SoedinTochkiVRadiuse(scene, c.radius), ConnectOutcome::Connected);
        EXPECT_EQ(LinksOf(scene), expected) << "radius " << c.radius;
        int fromCentre = 0;
        for (const auto& [p1, p2] : expected) {
            // The centre is point 0, the lowest index, so it can only be the second end of a link.
            fromCentre += p2 == 0;
        }
        // Guards the test itself: with 0 or 400 links to the centre, all points would lie on one
        // side and rounding would decide nothing.
        EXPECT_GT(fromCentre, 0);
        EXPECT_LT(fromCentre, 400) << "radius " << c.radius;
    }
}

// Radii and positions no editor makes still give the plain pair test's links, without an
// unbounded grid.
TEST(SoedinTochkiVRadiuse, ExtremeRadiiAndPositions) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float radii[] = {0, -1, nan, inf, 1e-30f, 3e38f, 1e-45f, 5};
    for (float radius : radii) {
        Scene scene = RandomPointsScene(200, 3);
        AddPoint(scene, nan, 4);
        // Infinity minus infinity is NaN, so these two are not linked to each other, not even with
        // an infinite radius.
        AddPoint(scene, inf, 4);
        AddPoint(scene, inf, 4);
        // This point and the next are about 8.5e38 apart, more than a float can hold.
        AddPoint(scene, -3e38f, 3e38f);
        AddPoint(scene, 3e38f, -3e38f);
        // Two points on one spot are at distance 0 and link even at radius 0, however far out they
        // lie.
        AddPoint(scene, 1e30f, 1e30f);
        AddPoint(scene, 1e30f, 1e30f);
        AddPoint(scene, 10.5f, 10.5f);
        AddPoint(scene, 10.5f, 10.5f);
        const Links expected = PlainPairs(scene, radius);
        ASSERT_EQ(SoedinTochkiVRadiuse(scene, radius), ConnectOutcome::Connected);
        EXPECT_EQ(LinksOf(scene), expected) << "radius " << radius;
    }
}

TEST(SoedinTochkiVRadiuse, RefusesScenesBeyondItsLimits) {
    Scene scene = RandomPointsScene(kMaxPoints + 1, 9);
    // A link, a selection and a hold are set up so that a refusal that had already begun to clear
    // the scene would show.
    AddLink(scene, 1, 0);
    scene.editor.SelectedLink = 0;
    scene.editor.Holding = kTrue;
    EXPECT_EQ(SoedinTochkiVRadiuse(scene, 3), ConnectOutcome::TooManyPoints);
    EXPECT_EQ(LinksOf(scene), (Links{{1, 0}}));
    EXPECT_EQ(scene.editor.SelectedLink, 0);
    EXPECT_EQ(scene.editor.Holding, kTrue);

    // 5,800 points on one spot would make 16,817,100 links, more than a file can count.
    Scene crowded = GridScene(1, 1, 1);
    // Starts at 1 because the grid already supplies the first point. The count of pairs passes
    // 16,777,216 at 5,794 points, so a much smaller crowd would be accepted.
    for (int i = 1; i < 5800; ++i) {
        AddPoint(crowded, 0.5f, 0.5f);
    }
    AddLink(crowded, 1, 0);
    EXPECT_EQ(SoedinTochkiVRadiuse(crowded, 1), ConnectOutcome::TooManyLinks);
    EXPECT_EQ(LinksOf(crowded), (Links{{1, 0}}));

    // A stop asked for before the search ends leaves the links as they were.
    std::stop_source stop;
    stop.request_stop();
    // The same scene was refused for too many links just above, so this result shows that the stop
    // is noticed before that limit is reached.
    EXPECT_EQ(SoedinTochkiVRadiuse(crowded, 1, stop.get_token()), ConnectOutcome::Cancelled);
    EXPECT_EQ(LinksOf(crowded), (Links{{1, 0}}));

    EXPECT_EQ(ConnectFailureReason(ConnectOutcome::TooManyLinks),
              "получилось бы больше 16777216 связей");
    EXPECT_EQ(ConnectFailureReason(ConnectOutcome::OutOfMemory), "не хватило памяти");
    EXPECT_EQ(ConnectFailureReason(ConnectOutcome::Connected), "");

    Scene largest = GridScene(256, 128, 1);
    ASSERT_EQ(SoedinTochkiVRadiuse(largest, 1), ConnectOutcome::Connected);
    // Neighbours in a row give 255 * 128 links and those in a column 256 * 127, together 65,152;
    // diagonals are out of reach. Link numbers thus go beyond a signed 16-bit value, while the
    // last point, 32767, is the highest index a 16-bit link end can hold.
    EXPECT_EQ(largest.design.LastLink(), 255 * 128 + 256 * 127 - 1);
    EXPECT_EQ(largest.design.Links[largest.design.LastLink()].P1, 32767);
}

} // namespace
