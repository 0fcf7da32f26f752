#include "HotSearch.h"

#include <cmath>

int FindHotPoint(const Scene& scene, float x, float y, bool simulated) {
    double best = 10;
    int hot = -1;
    const int lastPoint = scene.LastPoint();
    for (int i = 0; i <= lastPoint; ++i) {
        const ScenePoint& p = scene.Points[i];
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

int FindHotLink(const Scene& scene, float x, float y) {
    float best = 10;
    int hot = -1;
    const int lastLink = scene.LastLink();
    const double divisor = lastLink + 2;
    for (int i = 0; i <= lastLink; ++i) {
        const SceneLink& link = scene.Links[i];
        if (!IsLivePoint(scene, link.P1) || !IsLivePoint(scene, link.P2)) {
            continue;
        }
        const ScenePoint& a = scene.Points[link.P1];
        const ScenePoint& b = scene.Points[link.P2];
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
