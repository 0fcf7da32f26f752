/*
 * Finds what lies under the pointer by a linear scan with a shrinking best distance. Points are
 * measured at their design or simulated positions, links at a computed handle near their midpoint.
 * Neither search changes the scene; the caller stores the index.
 */
#include "HotSearch.h"

#include <cmath>

int FindHotPoint(const IndexedArray<ScenePoint>& points, float x, float y, bool simulated) {
    double best = 10;
    int hot = -1;
    const int lastPoint = points.upper();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = points[i];
        const double dx = static_cast<double>(x) - (simulated ? p.PosX : p.X);
        const double dy = static_cast<double>(y) - (simulated ? p.PosY : p.Y);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            if (best < kHotPointThreshold) {
                hot = i;
            }
        }
    }
    return hot;
}

int FindHotLink(const Design& design, float x, float y) {
    float best = 10;
    int hot = -1;
    const int lastLink = design.LastLink();
    // The divisor keeps the sine's argument below 1, where sine rises steadily, so each link has
    // its own shift. With three links it is 4, and link 2 is shifted by sin(0.5), about 0.48.
    const double divisor = lastLink + 2;
    for (int i = 0; i <= lastLink; ++i) {
        const SceneLink& link = design.Links[i];
        if (!IsLivePoint(design, link.P1) || !IsLivePoint(design, link.P2)) {
            continue;
        }
        const ScenePoint& a = design.Points[link.P1];
        const ScenePoint& b = design.Points[link.P2];
        const double s = std::sin(i / divisor);
        const double hx = (static_cast<double>(a.X) + b.X + 2 * s) / 2;
        const double hy = (static_cast<double>(a.Y) + b.Y + 2 * s) / 2;
        const double dx = x - hx;
        const double dy = y - hy;
        const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        if (d < best) {
            best = d;
            if (best < kHotLinkThreshold) {
                hot = i;
            }
        }
    }
    return hot;
}
