/*
 * Finds the box around the changed pixels of two equally sized images: whole rows are compared
 * from the top and from the bottom first, then only the rows between them are scanned for the left
 * and right edges.
 */
#include "FrameDifference.h"

#include <cstddef>
#include <cstring>

PixelRect ChangedRectangle(const std::uint32_t* before, const std::uint32_t* after, int width,
                           int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    const std::size_t rowBytes = sizeof(std::uint32_t) * static_cast<std::size_t>(width);
    auto row = [&](const std::uint32_t* image, int y) {
        return image + static_cast<std::size_t>(y) * width;
    };
    auto differs = [&](int y) { return std::memcmp(row(before, y), row(after, y), rowBytes) != 0; };
    int top = 0;
    while (top < height && !differs(top)) {
        ++top;
    }
    if (top == height) {
        return {};
    }
    int bottom = height - 1;
    // Needs no bounds check: row top is known to differ, so the loop stops there at the latest.
    while (!differs(bottom)) {
        --bottom;
    }
    // Columns: each row only needs looking at outside the span found so far.
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint32_t* a = row(before, y);
        const std::uint32_t* b = row(after, y);
        // With left already 3, only columns 0 to 2 are read here.
        for (int x = 0; x < left; ++x) {
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (a[x] != b[x]) {
                right = x;
                break;
            }
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}
