/*
 * Builds ready-made scenes by running the start-up routine and, except for DefaultScene, emptying
 * its block and appending new records. Records are added through AddPoint and AddLink, which put
 * the simulated position and goal on the design position and mark the record alive. AddLink sets
 * neither rest length nor stiffness, because Play gives both to every link. The random builders
 * draw only from generators seeded by their arguments.
 */
#include "SceneBuilders.h"

#include "Startup.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

// A small fixed generator (SplitMix32-style mixing of a counter), independent of the
// program's own random sequence so that building scenes never disturbs it.
class BuilderRandom {
  public:
    explicit BuilderRandom(unsigned seed) : state_(seed) {}
    std::uint32_t Next() {
        std::uint32_t z = (state_ += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
    // Uniform in [0, 1) with 24 bits, exact in single precision.
    double Unit() { return (Next() >> 8) / 16777216.0; }

  private:
    std::uint32_t state_;
};

} // namespace

Scene EmptyScene() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    // rebuild takes the highest index rather than a count, so -1 leaves the array empty.
    scene.design.Points.rebuild(-1);
    scene.design.Links.rebuild(-1);
    return scene;
}

Scene DefaultScene() {
    Scene scene;
    RunStartup(scene, StartupParameters{});
    return scene;
}

Scene RandomLinksScene(int points, int links, unsigned seed) {
    Scene scene = RandomPointsScene(points, seed);
    const std::int64_t n = scene.design.Points.count();
    // Five points allow 5 * 4 / 2 = 10 pairs; a larger request could not be met, since the loop
    // below skips used pairs. The product needs 64 bits: 2^20 points give about 1.1e12. With no
    // points the limit is 0, so the loop never takes a remainder by zero.
    links = static_cast<int>(std::clamp<std::int64_t>(links, 0, n * (n - 1) / 2));
    scene.design.Links.reserve(links - 1);
    // The changed seed gives the pairs a different stream from the one that placed the points.
    BuilderRandom random(seed ^ 0x5bd1e995u);
    std::unordered_set<std::uint64_t> used;
    while (scene.design.Links.count() < links) {
        const auto a = static_cast<int>(random.Next() % n);
        const auto b = static_cast<int>(random.Next() % n);
        // The smaller index fills the upper half, so 3-7 and 7-3 make the same key and count as
        // one pair.
        const auto key = static_cast<std::uint64_t>(std::min(a, b)) << 32 |
                         static_cast<std::uint64_t>(std::max(a, b));
        if (a != b && used.insert(key).second) {
            AddLink(scene, a, b);
        }
    }
    return scene;
}

Scene GridScene(int columns, int rows, float spacing) {
    Scene scene = EmptyScene();
    columns = std::clamp(columns, 0, kMaxBuilderPoints);
    // The division keeps columns * rows within the limit, so the product cannot overflow: 1000
    // columns allow at most 1048 rows. Zero columns must be caught before dividing.
    rows = std::clamp(rows, 0, columns == 0 ? 0 : kMaxBuilderPoints / columns);
    scene.design.Points.reserve(columns * rows - 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            AddPoint(scene, static_cast<float>(c * static_cast<double>(spacing) + 0.5),
                     static_cast<float>(r * static_cast<double>(spacing) + 0.5));
        }
    }
    return scene;
}

Scene RandomPointsScene(int count, unsigned seed, PointPlacement placement) {
    Scene scene = EmptyScene();
    count = std::clamp(count, 0, kMaxBuilderPoints);
    scene.design.Points.reserve(count - 1);
    BuilderRandom random(seed);
    for (int i = 0; i < count; ++i) {
        double x = random.Unit() * 130;
        double y = random.Unit() * 100;
        if (placement == PointPlacement::CellCentres) {
            // The cast cuts off the fraction, and x is never negative, so 47.8 becomes 47.5 and
            // results run from 0.5 to 129.5.
            x = static_cast<int>(x) + 0.5;
            y = static_cast<int>(y) + 0.5;
        }
        AddPoint(scene, static_cast<float>(x), static_cast<float>(y));
    }
    return scene;
}

Scene WalkerScene() {
    Scene scene = EmptyScene();
    const float corners[][2] = {
        {20.5f, 90.5f}, {30.5f, 90.5f}, {20.5f, 97.5f}, {30.5f, 97.5f}, {25.5f, 85.5f}};
    for (const auto& c : corners) {
        AddPoint(scene, c[0], c[1]);
    }
    const int ends[][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {1, 2}, {0, 4}, {1, 4}};
    for (const auto& e : ends) {
        AddLink(scene, e[0], e[1]);
    }
    // The legs and the diagonals pull in turn, a quarter of a cycle apart.
    const int muscles[] = {1, 2, 4, 5};
    for (int k = 0; k < 4; ++k) {
        SceneLink& link = scene.design.Links[muscles[k]];
        link.IsMuscle = kTrue;
        // Phases are in radians: 0, pi/2, pi and 3pi/2 for links 1, 2, 4 and 5.
        link.MusclePhase = static_cast<float>(k * 1.5707963267948966);
        link.MuscleBias = 0.2f;
    }
    scene.design.MuscleRate = 0.05f;
    return scene;
}

int AddPoint(Scene& scene, float x, float y) {
    const int index = scene.design.Points.append();
    ScenePoint& p = scene.design.Points[index];
    p.X = p.PosX = p.GoalX = x;
    p.Y = p.PosY = p.GoalY = y;
    p.Alive = kTrue;
    return index;
}

int AddLink(Scene& scene, int p1, int p2) {
    // Checked before appending, so a refused link leaves the array untouched.
    if (p1 < INT16_MIN || p1 > INT16_MAX || p2 < INT16_MIN || p2 > INT16_MAX) {
        return -1;
    }
    const int index = scene.design.Links.append();
    SceneLink& link = scene.design.Links[index];
    link.P1 = static_cast<std::int16_t>(p1);
    link.P2 = static_cast<std::int16_t>(p2);
    link.Alive = kTrue;
    return index;
}
