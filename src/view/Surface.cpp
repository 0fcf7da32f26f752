#include "Surface.h"

#include "RasterShapes.h"

#include <algorithm>
#include <climits>
#include <cmath>

void Surface::Lines(const LineCall* calls, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const LineCall& call = calls[k];
        if (call.width != DrawWidth()) {
            SetDrawWidth(call.width);
        }
        Line(call.x1, call.y1, call.x2, call.y2, call.color);
    }
}

std::int32_t RoundToPixel(double value) {
    // Saturates, so that a position thrown far away stays far away; NaN becomes the most
    // negative value, as the processor's own conversion gives.
    if (!(value == value)) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(
        std::clamp(raster::RoundHalfEven(value), -2147483648.0, 2147483647.0));
}

PixelPoint ScenePixel(float x, float y) {
    return {RoundToPixel(x * kScenePixelsPerUnitX), RoundToPixel(y * kScenePixelsPerUnitY)};
}

PixelPoint FarScenePixel(float x, float y) {
    auto tame = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kFarScene, kFarScene); };
    return ScenePixel(tame(x), tame(y));
}
