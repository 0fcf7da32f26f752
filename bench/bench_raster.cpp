// The primitives of the software surface on the scene view's 893 × 649 pixels: clearing and
// the 13,100 grid dots (every editor redraw), thin and wide lines, rings, and Refresh.

#include "view/RasterSurface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Times the drawing calls of a software surface, one benchmark per primitive or pair of
// primitives. Each benchmark builds its surface and sets width and mode before the timed loop, so
// a pass measures drawing alone. Lines, device-pixel lines and rings share one fixed set of 256
// pseudo-random segments, which keeps their per-call figures comparable between runs. Pictures
// accumulate from pass to pass except where Clear is part of the measured work.
struct Segment {
    float x1, y1, x2, y2;
};

// Lines of every direction and length up to the view's width, the same set each run.
std::vector<Segment> Segments() {
    std::vector<Segment> segments;
    unsigned seed = 12345;
    const auto next = [&](float range) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low 8 bits are
        // dropped and the rest reduced to 0..9999, so results lie in [0, range): the first seed,
        // 3554416254, gives 4438 and, for range 130, about 57.7.
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000) / 10000.0f * range;
    };
    for (int i = 0; i < 256; ++i) {
        // A braced list evaluates its elements left to right, so the four draws always reach x1,
        // y1, x2, y2 in that order; ordinary function arguments would not guarantee it.
        segments.push_back({next(130), next(100), next(130), next(100)});
    }
    return segments;
}

// The pixels along the major axis, which is what a thin line costs.
double LinePixels(const std::vector<Segment>& segments) {
    double pixels = 0;
    for (const Segment& s : segments) {
        // Rounds the ends to pixels before subtracting, and adds 1 because both end pixels count.
        // From (10, 10) to (20, 12) x runs 69 to 137 and y 65 to 78, so the line counts 68 + 1 =
        // 69; a zero-length one counts 1.
        pixels += std::max(std::abs(std::nearbyint(s.x2 * 6.87) - std::nearbyint(s.x1 * 6.87)),
                           std::abs(std::nearbyint(s.y2 * 6.49) - std::nearbyint(s.y1 * 6.49))) +
                  1;
    }
    return pixels;
}

void BM_Clear(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    for (auto _ : state) {
        pic.Clear();
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);

void BM_ClearAndGridDots(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    for (auto _ : state) {
        pic.Clear();
        pic.GridDots(131, 100);
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
}
BENCHMARK(BM_ClearAndGridDots)->Unit(benchmark::kMicrosecond);

void BM_GridDots(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    for (auto _ : state) {
        // Without a Clear, later passes draw the same dots over those already there.
        pic.GridDots(131, 100);
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
    // The inverted rate is time divided by dots times iterations, in seconds: a pass of 131 µs
    // gives 1e-8, that is 10 ns a dot.
    state.counters["ns_per_dot"] = benchmark::Counter(
        131.0 * 100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridDots)->Unit(benchmark::kMicrosecond);

void Lines(benchmark::State& state, int width) {
    RasterSurface pic = MakeSceneViewSurface();
    pic.SetDrawWidth(width);
    const std::vector<Segment> segments = Segments();
    for (auto _ : state) {
        for (const Segment& s : segments) {
            pic.Line(s.x1, s.y1, s.x2, s.y2, kBlue);
        }
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
    const double calls = static_cast<double>(segments.size());
    state.counters["ns_per_call"] = benchmark::Counter(
        calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // At width 6 a line of 69 major-axis pixels counts as 414.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        LinePixels(segments) * width,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ThinLines(benchmark::State& state) {
    Lines(state, 1);
}
BENCHMARK(BM_ThinLines)->Unit(benchmark::kMicrosecond);

// ns_per_pixel counts width × length pixels.
void BM_Width2Lines(benchmark::State& state) {
    Lines(state, 2);
}
BENCHMARK(BM_Width2Lines)->Unit(benchmark::kMicrosecond);

void BM_Width6Lines(benchmark::State& state) {
    Lines(state, 6);
}
BENCHMARK(BM_Width6Lines)->Unit(benchmark::kMicrosecond);

// The links of an animation frame go through MoveToEx / LineTo.
void BM_DevicePixelLines(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    const std::vector<Segment> segments = Segments();
    for (auto _ : state) {
        for (const Segment& s : segments) {
            // The conversion to pixels is inside the timed loop, so ns_per_call includes it.
            const PixelPoint a = ScenePixel(s.x1, s.y1), b = ScenePixel(s.x2, s.y2);
            pic.MoveToEx(a.x, a.y);
            pic.LineTo(b.x, b.y);
        }
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(segments.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DevicePixelLines)->Unit(benchmark::kMicrosecond);

// The editor's point rings: radius 1 at width 2.
void BM_Circles(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    // The benchmark's argument is the draw width, not the radius.
    pic.SetDrawWidth(static_cast<int>(state.range(0)));
    const std::vector<Segment> segments = Segments();
    for (auto _ : state) {
        for (const Segment& s : segments) {
            pic.Circle(s.x1, s.y1, 1);
        }
        benchmark::DoNotOptimize(pic.PersistentPixels());
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(segments.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Circles)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The muscle panel's wave in inverting mode, as every animation frame draws it.
void BM_InvertedWave(benchmark::State& state) {
    RasterSurface grafik = MakeMusclePanelSurface();
    grafik.SetDrawWidth(2);
    grafik.SetDrawMode(DrawMode::Invert);
    for (auto _ : state) {
        // Each of the 31 pieces starts where the previous one ended, since i / 2 + 0.5 equals (i +
        // 1) / 2. Inverting the same pixels again restores them, so every second pass erases the
        // wave.
        for (int i = 0; i <= 30; ++i) {
            grafik.Line(0.5f * std::sin(i / 2.0f) + 0.5f, i / 2.0f,
                        0.5f * std::sin(i / 2.0f + 0.5f) + 0.5f, i / 2.0f + 0.5f);
        }
        benchmark::DoNotOptimize(grafik.PersistentPixels());
    }
}
BENCHMARK(BM_InvertedWave)->Unit(benchmark::kMicrosecond);

void BM_Refresh(benchmark::State& state) {
    RasterSurface pic = MakeSceneViewSurface();
    for (auto _ : state) {
        pic.Refresh();
        // Refresh's result is taken from the screen pixels, not the persistent ones the drawing
        // benchmarks use.
        benchmark::DoNotOptimize(pic.ScreenPixels());
    }
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);

} // namespace
