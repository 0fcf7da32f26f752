#include "RaceLanes.h"

#include "AnimationFrame.h"
#include "LabelFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr Pixel kStripColor = ToPixel(Rgb(250, 250, 250));
constexpr Pixel kStripEdge = ToPixel(Rgb(128, 128, 128));
constexpr Pixel kLabelInk = ToPixel(kBlack);

double CentreX(const SimulationState& sim) {
    double sum = 0;
    int count = 0;
    for (const ScenePoint& p : sim.Points) {
        sum += p.PosX;
        ++count;
    }
    return count > 0 ? sum / count : 0;
}

} // namespace

float RaceCameraX(const std::vector<const Scene*>& scenes, TrackShape track) {
    if (track != TrackShape::Long) {
        return 0;
    }
    double leader = 0;
    for (const Scene* scene : scenes) {
        const double x = CentreX(scene->sim);
        if (std::isfinite(x)) {
            leader = std::max(leader, x);
        }
    }
    const double half = kArenaRight / 2.0;
    const double farthest = kLongTrackRight - kArenaRight;
    return static_cast<float>(std::clamp(leader - half, 0.0, farthest));
}

RaceLanes::RaceLanes(int lanes)
    : lanes_(std::max(lanes, 1)), pic_(MakeSceneViewSurface()), grafik_(MakeMusclePanelSurface()),
      pixels_(static_cast<std::size_t>(Width()) * Height(), kStripColor) {}

void RaceLanes::Draw(const std::vector<const Scene*>& scenes,
                     const std::vector<std::string>& labels, float cameraX) {
    const int width = Width();
    const std::size_t frameBytes =
        static_cast<std::size_t>(width) * kSceneViewPixelHeight * sizeof(std::uint32_t);
    for (int lane = 0; lane < lanes_; ++lane) {
        std::uint32_t* top = pixels_.data() + static_cast<std::size_t>(lane) * LaneHeight() * width;
        std::fill(top, top + static_cast<std::size_t>(kRaceLabelHeight) * width, kStripColor);
        std::fill(top, top + width, kStripEdge);
        const std::size_t at = static_cast<std::size_t>(lane);
        if (at < labels.size()) {
            DrawLabelText(top, width, kRaceLabelHeight, 3, 3, width, labels[at], kLabelInk);
        }
        std::uint32_t* view = top + static_cast<std::size_t>(kRaceLabelHeight) * width;
        if (at >= scenes.size() || scenes[at] == nullptr) {
            std::fill(view, view + static_cast<std::size_t>(kSceneViewPixelHeight) * width,
                      ToPixel(kSceneViewBackground));
            continue;
        }
        const Scene* shown = scenes[at];
        if (cameraX != 0) {
            // The design moved by the camera's offset; the floor and the arc stay where the
            // view has them.
            shifted_ = *shown;
            for (ScenePoint& p : shifted_.sim.Points) {
                p.GoalX = static_cast<float>(p.GoalX - static_cast<double>(cameraX));
            }
            shown = &shifted_;
        }
        DrawAnimationFrame(*shown, pic_, grafik_, polygonScreen_);
        pic_.Refresh();
        std::memcpy(view, pic_.ScreenPixels(), frameBytes);
    }
}
