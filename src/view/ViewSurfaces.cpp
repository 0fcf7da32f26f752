// The surfaces of the two views of the main window, declared in RasterSurface.h.

#include "RasterSurface.h"

#include <algorithm>

RasterSurface MakeSceneViewSurface() {
    RasterSurface surface(kSceneViewPixelWidth, kSceneViewPixelHeight, 130, 100,
                          kSceneViewBackground);
    // 893 / 130 is not 6.87: the view's unit is a whole number of twips, and the device-pixel
    // calls use these constants, so user-scale drawing must use them too.
    surface.SetPixelsPerUnit(kScenePixelsPerUnitX, kScenePixelsPerUnitY);
    surface.SetFillColor(kSceneViewFillColor);
    return surface;
}

RasterSurface MakeMusclePanelSurface() {
    return RasterSurface(kMusclePanelPixelWidth, kMusclePanelPixelHeight, 1, kMusclePanelUnitHeight,
                         MusclePanelBackground(kMusclePanelPixelWidth, kMusclePanelPixelHeight));
}

std::vector<Pixel> MusclePanelBackground(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<Pixel> picture(static_cast<std::size_t>(width) * height);
    constexpr int kTop[3] = {250, 247, 236};
    constexpr int kBottom[3] = {226, 234, 247};
    const int span = std::max(height - 1, 1);
    for (int y = 0; y < height; ++y) {
        int channel[3];
        for (int c = 0; c < 3; ++c) {
            channel[c] = (kTop[c] * (span - y) + kBottom[c] * y + span / 2) / span;
        }
        const Pixel pixel = ToPixel(Rgb(channel[0], channel[1], channel[2]));
        std::fill(picture.begin() + static_cast<std::ptrdiff_t>(y) * width,
                  picture.begin() + static_cast<std::ptrdiff_t>(y + 1) * width, pixel);
    }
    return picture;
}
