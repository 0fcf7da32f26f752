#include "Surface.h"

#include <cmath>

PixelPoint ScenePixel(float x, float y) {
    // The default rounding mode rounds halves to even.
    return {static_cast<std::int32_t>(std::nearbyint(x * kScenePixelsPerUnitX)),
            static_cast<std::int32_t>(std::nearbyint(y * kScenePixelsPerUnitY))};
}
