#include "ExampleDesigns.h"

#include "scene/SceneBuilders.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kFloorCell = 98.5f; // the lowest cell centre, half a unit above the floor

void MakeMuscle(Scene& scene, int link, float phase, float bias) {
    SceneLink& muscle = scene.design.Links[link];
    muscle.IsMuscle = kTrue;
    muscle.MusclePhase = phase;
    muscle.MuscleBias = bias;
}

int AddMuscle(Scene& scene, int p1, int p2, float phase, float bias) {
    const int link = AddLink(scene, p1, p2);
    MakeMuscle(scene, link, phase, bias);
    return link;
}

// Links every pair of the given points: a block that keeps its shape far better than a
// braced frame, since each point's position is the mean of many links' proposals.
void LinkEveryPair(Scene& scene, const std::vector<int>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            AddLink(scene, points[i], points[j]);
        }
    }
}

// A phase in [0, 2 pi), so that the muscle panel shows it within its 0 to 15.
float WrappedPhase(double phase) {
    const double turn = 2 * std::numbers::pi;
    return static_cast<float>(phase - turn * std::floor(phase / turn));
}

// The rim of a wheel: `count` points around (centreX, centreY), each offset rounded to whole
// cells so that they sit on cell centres as the editor places them.
std::vector<int> AddRim(Scene& scene, float centreX, float centreY, float radius, int count) {
    std::vector<int> rim;
    for (int k = 0; k < count; ++k) {
        const double angle = 2 * std::numbers::pi * k / count;
        rim.push_back(AddPoint(scene,
                               centreX + static_cast<float>(std::round(radius * std::cos(angle))),
                               centreY + static_cast<float>(std::round(radius * std::sin(angle)))));
    }
    return rim;
}

} // namespace

Scene WalkerDesign() {
    // The body is a 2 x 4 block linked in every pair, the legs hang from its lower row with
    // the feet two cells ahead of the hips. Each foot has a muscle to its hip and a plain link
    // to the next hip, so the muscle swings the foot on an arc about that hip: back and up as
    // it shortens, forward and down as it lengthens. The four legs paddle together and carry
    // the body to the right. At the phase 3.75 every leg starts within a tenth of its drawn
    // length (bias 0.3 puts the swing between 0.7 and 1.7 of it), so Play gives no kick.
    constexpr int kColumns = 4;
    constexpr float kLeft = 10.5f, kSpacing = 7, kTop = 89.5f, kHips = 93.5f, kFootAhead = 2;
    constexpr float kPhase = 3.75f, kBias = 0.3f;
    Scene scene = EmptyScene();
    std::vector<int> body;
    for (float y : {kTop, kHips}) {
        for (int c = 0; c < kColumns; ++c) {
            body.push_back(AddPoint(scene, kLeft + c * kSpacing, y));
        }
    }
    LinkEveryPair(scene, body);
    for (int c = 0; c < kColumns; ++c) {
        const int hip = body[kColumns + c];
        const int nextHip = body[kColumns + (c + 1 < kColumns ? c + 1 : c - 1)];
        const int foot = AddPoint(scene, kLeft + c * kSpacing + kFootAhead, kFloorCell);
        AddMuscle(scene, hip, foot, kPhase, kBias);
        AddLink(scene, nextHip, foot);
    }
    scene.design.MuscleRate = 0.01f;
    return scene;
}

Scene CrawlerDesign() {
    // Six posts three cells high, joined at the top by plain links and at the bottom by
    // muscles, each segment braced by both diagonals. The bottom muscles contract a quarter
    // cycle later from tail to head: each segment arches up in turn, lifting its feet off the
    // floor while the segments on the floor hold, and the hump runs forward.
    constexpr int kPosts = 6;
    constexpr float kLeft = 10.5f, kSpacing = 6, kHeight = 3, kBias = 0.6f;
    Scene scene = EmptyScene();
    std::vector<int> bottom, top;
    for (int k = 0; k < kPosts; ++k) {
        bottom.push_back(AddPoint(scene, kLeft + k * kSpacing, kFloorCell));
        top.push_back(AddPoint(scene, kLeft + k * kSpacing, kFloorCell - kHeight));
        AddLink(scene, bottom[k], top[k]);
    }
    for (int k = 0; k + 1 < kPosts; ++k) {
        AddLink(scene, top[k], top[k + 1]);
        AddMuscle(scene, bottom[k], bottom[k + 1],
                  WrappedPhase(1.5 * std::numbers::pi - k * std::numbers::pi / 2), kBias);
        AddLink(scene, bottom[k], top[k + 1]);
        AddLink(scene, top[k], bottom[k + 1]);
    }
    scene.design.MuscleRate = 0.005f;
    return scene;
}

Scene RollerDesign() {
    // Twelve rim points eight cells about a hub, the rim stiffened by links to every second
    // neighbour. Spoke k's phase is a twelfth of a cycle ahead of spoke k - 1's, so it is
    // shortest that much earlier: the shortest spoke travels round the rim against the way
    // the wheel turns and keeps pointing ahead and down. It pulls the hub ahead of the contact
    // point, and the wheel rolls right, close to a turn per muscle cycle.
    constexpr int kSpokes = 12;
    constexpr float kHubX = 20.5f, kRadius = 8, kBias = 0.6f;
    Scene scene = EmptyScene();
    const int hub = AddPoint(scene, kHubX, kFloorCell - kRadius);
    const std::vector<int> rim = AddRim(scene, kHubX, kFloorCell - kRadius, kRadius, kSpokes);
    for (int k = 0; k < kSpokes; ++k) {
        AddLink(scene, rim[k], rim[(k + 1) % kSpokes]);
    }
    for (int k = 0; k < kSpokes; ++k) {
        AddLink(scene, rim[k], rim[(k + 2) % kSpokes]);
    }
    for (int k = 0; k < kSpokes; ++k) {
        AddMuscle(scene, hub, rim[k],
                  WrappedPhase(1.5 * std::numbers::pi + 2 * std::numbers::pi * k / kSpokes), kBias);
    }
    scene.design.MuscleRate = 0.0015f;
    return scene;
}

Scene JumperDesign() {
    // An octagon six cells about its hub whose rim links and spokes are all muscles in one
    // phase: the whole ball grows to one and a half times its size and shrinks to half. Each
    // swell presses the lower rim into the floor and throws the ball up. Phase 0 with bias 0.5
    // starts every muscle at its drawn length, growing first.
    constexpr int kSpokes = 8;
    constexpr float kHubX = 50.5f, kRadius = 6, kBias = 0.5f;
    Scene scene = EmptyScene();
    const int hub = AddPoint(scene, kHubX, kFloorCell - kRadius);
    const std::vector<int> rim = AddRim(scene, kHubX, kFloorCell - kRadius, kRadius, kSpokes);
    for (int k = 0; k < kSpokes; ++k) {
        AddMuscle(scene, rim[k], rim[(k + 1) % kSpokes], 0, kBias);
    }
    for (int k = 0; k < kSpokes; ++k) {
        AddMuscle(scene, hub, rim[k], 0, kBias);
    }
    scene.design.MuscleRate = 0.015f;
    return scene;
}

Scene BridgeDesign() {
    // A Warren truss eight panels of ten cells long and eight deep, its end panels standing on
    // piers of three braced storeys that widen toward the floor. Nothing but plain links: under
    // gravity the feet settle the half cell onto the floor and the deck sags a little, and
    // every link stays within about one per cent of its length.
    constexpr int kPanels = 8;
    constexpr float kLeft = 20.5f, kPanel = 10, kDeck = 60.5f, kDepth = 8;
    constexpr int kStoreys = 3;
    constexpr float kSpread = 2;
    Scene scene = EmptyScene();
    std::vector<int> top, bottom;
    for (int k = 0; k <= kPanels; ++k) {
        top.push_back(AddPoint(scene, kLeft + k * kPanel, kDeck));
        bottom.push_back(AddPoint(scene, kLeft + k * kPanel, kDeck + kDepth));
    }
    for (int k = 0; k <= kPanels; ++k) {
        AddLink(scene, top[k], bottom[k]);
    }
    for (int k = 0; k < kPanels; ++k) {
        AddLink(scene, top[k], top[k + 1]);
        AddLink(scene, bottom[k], bottom[k + 1]);
        // The diagonals alternate, so that they zigzag along the span.
        if (k % 2 == 0) {
            AddLink(scene, top[k], bottom[k + 1]);
        } else {
            AddLink(scene, bottom[k], top[k + 1]);
        }
    }
    for (const auto& [inner, outer] :
         {std::pair{bottom[1], bottom[0]}, std::pair{bottom[kPanels - 1], bottom[kPanels]}}) {
        // Storey by storey down to the floor cell, each one braced by both diagonals.
        const float outward = scene.design.Points[outer].X > scene.design.Points[inner].X ? 1 : -1;
        int upperInner = inner, upperOuter = outer;
        for (int s = 1; s <= kStoreys; ++s) {
            const float y =
                kDeck + kDepth + std::floor((kFloorCell - kDeck - kDepth) * s / kStoreys);
            const float spread = std::round(kSpread * s / kStoreys);
            const int lowerInner =
                AddPoint(scene, scene.design.Points[inner].X - outward * spread, y);
            const int lowerOuter =
                AddPoint(scene, scene.design.Points[outer].X + outward * spread, y);
            AddLink(scene, upperInner, lowerInner);
            AddLink(scene, upperOuter, lowerOuter);
            AddLink(scene, lowerInner, lowerOuter);
            AddLink(scene, upperInner, lowerOuter);
            AddLink(scene, upperOuter, lowerInner);
            upperInner = lowerInner;
            upperOuter = lowerOuter;
        }
    }
    return scene;
}

std::vector<ExampleDesign> BuildExampleDesigns() {
    std::vector<ExampleDesign> designs;
    designs.push_back({"walker.sv2", WalkerDesign()});
    designs.push_back({"crawler.sv2", CrawlerDesign()});
    designs.push_back({"roller.sv2", RollerDesign()});
    designs.push_back({"jumper.sv2", JumperDesign()});
    designs.push_back({"bridge.sv2", BridgeDesign()});
    return designs;
}
