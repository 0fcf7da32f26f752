#include "Compaction.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// New index of every point, -1 for a dead one, filled while the points move down.
std::vector<int> CompactPoints(Scene& scene) {
    const int lastPoint = scene.design.LastPoint();
    std::vector<int> newIndex(static_cast<std::size_t>(lastPoint + 1), -1);
    int next = 0;
    for (int k = 0; k <= lastPoint; ++k) {
        if (scene.design.Points[k].Alive == kFalse) {
            continue;
        }
        if (next != k) {
            scene.design.Points[next] = scene.design.Points[k];
        }
        newIndex[static_cast<std::size_t>(k)] = next++;
    }
    scene.design.Points.resizeKeep(next - 1);
    return newIndex;
}

int Renumbered(const std::vector<int>& newIndex, int oldIndex) {
    if (oldIndex < 0 || oldIndex >= static_cast<int>(newIndex.size())) {
        return -1;
    }
    return newIndex[static_cast<std::size_t>(oldIndex)];
}

// A live link keeps its place only while both of its points live on; a link to a dead or
// missing point would otherwise end up naming an unrelated point.
void CompactLinks(Scene& scene, const std::vector<int>& newIndex) {
    const int lastLink = scene.design.LastLink();
    int next = 0;
    for (int k = 0; k <= lastLink; ++k) {
        SceneLink& link = scene.design.Links[k];
        if (link.Alive == kFalse) {
            continue;
        }
        const int p1 = Renumbered(newIndex, link.P1);
        const int p2 = Renumbered(newIndex, link.P2);
        if (p1 < 0 || p2 < 0) {
            continue;
        }
        link.P1 = static_cast<std::int16_t>(p1);
        link.P2 = static_cast<std::int16_t>(p2);
        if (next != k) {
            scene.design.Links[next] = link;
        }
        ++next;
    }
    scene.design.Links.resizeKeep(next - 1);
}

// Corners follow their points, so the polygon keeps its shape when points before them go.
void CompactPolygon(Scene& scene, const std::vector<int>& newIndex) {
    const int count = std::min<std::size_t>(std::max(scene.design.PolygonCount, 0),
                                            scene.design.PolygonVertices.size());
    if (count == 0) {
        return;
    }
    int next = 0;
    for (int k = 0; k < count; ++k) {
        const int corner =
            Renumbered(newIndex, scene.design.PolygonVertices[static_cast<std::size_t>(k)]);
        if (corner >= 0) {
            scene.design.PolygonVertices[static_cast<std::size_t>(next++)] = corner;
        }
    }
    scene.design.PolygonCount = next;
    scene.design.PolygonVertices.resize(static_cast<std::size_t>(next));
    if (next < 2) {
        scene.design.PolygonShown = kFalse;
    }
}

} // namespace

void RedBazaClear(Scene& scene) {
    const std::vector<int> newIndex = CompactPoints(scene);
    CompactLinks(scene, newIndex);
    CompactPolygon(scene, newIndex);
    scene.SceneReady = kTrue;
}
