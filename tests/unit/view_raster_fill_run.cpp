// A run's fill sets exactly its pixels, whichever way its length is stored.

#include "RasterFillRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RasterFillRun, SetsExactlyTheRunsPixels) {
    constexpr Pixel kBack = 0xFF000000u, kInk = 0xFF00FF00u;
    constexpr int kWidth = 40;
    for (int xs = 0; xs < kWidth; ++xs) {
        for (int xe = xs; xe < kWidth; ++xe) {
            std::vector<Pixel> row(kWidth, kBack);
            raster::FillRun(row.data(), xs, xe, kInk);
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_EQ(row[x], x >= xs && x <= xe ? kInk : kBack)
                    << "run " << xs << ".." << xe << " at " << x;
            }
        }
    }
}

} // namespace
