/*
 * Turns each call from the page into changes of one scene, and each change of picture into RGBA
 * bytes. Both ways of loading a design parse it first and meet in Install, which ends a run and
 * replaces the design only after parsing has succeeded. Play starts the animation and creates
 * motion_, Tick advances the simulation and feeds motion_, and Stop discards it, so motion_ holds
 * a value just while a run started by Play lasts. Tick and the bar setters leave the pictures
 * alone; the caller asks for Redraw afterwards.
 */
#include "WebPlayer.h"

#include "RunnerOutput.h"
#include "edit/Pointer.h"
#include "project/DesignFile.h"
#include "project/DesignLink.h"
#include "project/ProjectFile.h"
#include "scene/Defaults.h"
#include "scene/PlaySwitch.h"
#include "scene/Startup.h"
#include "sim/StateHash.h"
#include "sim/Tick.h"
#include "view/AnimationFrame.h"
#include "view/EditorView.h"
#include "view/Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The panel's boxes and the status line as the Russian window shows them.
constexpr char kSeparator = ',';
// The status line is shown anew after this many ticks, as the window's.
constexpr int kTicksPerMotionText = 16;
// The bars' ranges, as the window's panel has them.
constexpr int kFrictionBarMinimum = 9;
constexpr int kFrictionBarMaximum = 100;
constexpr int kStiffnessBarMaximum = 150;
constexpr int kGravityBarMaximum = 100;
constexpr int kSubStepBarMaximum = 100;

// Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. 0x112233 becomes the word
// 0xFF332211, stored as the bytes 11 22 33 FF; alpha is forced to opaque.
void ToRgba(const RasterSurface& surface, std::vector<std::uint8_t>& out) {
    const std::size_t count = static_cast<std::size_t>(surface.PixelWidth()) *
                              static_cast<std::size_t>(surface.PixelHeight());
    out.resize(count * 4);
    const Pixel* pixels = surface.ScreenPixels();
    std::uint8_t* const bytes = out.data();
    // A word a pixel, red in the lowest byte (the module's memory is little-endian): written so,
    // the loop is vectorised, which byte stores into the vector's bytes keep it from.
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel p = pixels[i];
        const std::uint32_t rgba =
            0xFF000000u | (p & 0xFF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(bytes + 4 * i, &rgba, sizeof rgba);
    }
}

// What a printing function of the runner writes, as a string.
template <typename Print> std::string Printed(Print print) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    if (stream == nullptr) {
        return {};
    }
    print(stream);
    // Closing the stream flushes it and makes data and size final, so the string is built only
    // afterwards. The buffer comes from malloc and is freed here.
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

std::string OneDecimal(double value) {
    // Infinity and NaN have no decimal form to show, so a dash stands in for them.
    if (!std::isfinite(value)) {
        return "—";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    for (char& c : text) {
        if (c == '.') {
            c = kSeparator;
        }
    }
    return text;
}

} // namespace

WebPlayer::WebPlayer()
    : pic_(MakeSceneViewSurface()), grafik_(MakeMusclePanelSurface()),
      subStepSetting_(kDefaults.SubStepSetting), stiffnessText_(kDefaults.LinkStiffness) {
    RunStartup(scene_,
               StartupParameters{kDefaults.Friction, kDefaults.LinkStiffness, kDefaults.Gravity});
    scene_.display = DisplaySettings{};
    Redraw();
}

bool WebPlayer::Load(std::span<const std::uint8_t> bytes, const std::string& name) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (LooksLikeJson(text)) {
        return Install(ParseDesignJson(text, name));
    }
    JsonLoadResult loaded;
    // Only the LoadResult base is assigned; the JSON fields keep what default construction gave
    // them.
    static_cast<LoadResult&>(loaded) = ParseProject(bytes, name);
    return Install(std::move(loaded));
}

bool WebPlayer::LoadLink(std::string_view text) {
    return Install(ParseDesignLink(text));
}

// As the runner prepares a file's scene: the design, a JSON design's polygon, and the settings
// it holds in place of the panel's.
bool WebPlayer::Install(JsonLoadResult loaded) {
    // A refusal returns before Stop, so the current run and design survive it.
    if (!loaded) {
        message_ = loaded.failure->reason;
        return false;
    }
    Stop();
    InstallDesign(scene_, std::move(loaded.design));
    if (loaded.json) {
        InstallPolygon(scene_.design, loaded.Polygon);
    }
    const PanelSettings& settings = loaded.settings;
    // A setting the design doesn't carry leaves the panel's present value in force.
    if (settings.Friction) {
        scene_.settings.Friction = *settings.Friction;
    }
    if (settings.LinkStiffness) {
        scene_.design.LinkStiffness = *settings.LinkStiffness;
        // The stiffness is kept twice, and both copies must change together: Play and Settings
        // read stiffnessText_, not the design's own value.
        stiffnessText_ = *settings.LinkStiffness;
    }
    if (settings.Gravity) {
        scene_.settings.Gravity = *settings.Gravity;
    }
    if (settings.SubStepSetting) {
        subStepSetting_ = *settings.SubStepSetting;
    }
    // A successful load also overwrites the message, clearing the reason left by an earlier
    // refusal.
    message_ = loaded.springModel ? kSpringModelNotice : "";
    Redraw();
    return true;
}

PanelSettings WebPlayer::Settings() const {
    return {scene_.settings.Friction, stiffnessText_, scene_.settings.Gravity, subStepSetting_};
}

std::string WebPlayer::LinkText() {
    const JsonText link = DesignLinkText(JsonDesignOf(scene_, Settings()));
    if (!link) {
        message_ = link.failure->reason;
        return {};
    }
    return link.text;
}

// subStepSetting_ lives outside scene_, so it isn't passed to the serializer; LinkText does pass
// it, through Settings.
std::vector<std::uint8_t> WebPlayer::SaveBytes() const {
    return SerializeProject(scene_);
}

bool WebPlayer::Play() {
    // The Playing test comes first, so a second Play during a run never reaches StartAnimation.
    if (Playing() || !StartAnimation(scene_, random_, stiffnessText_)) {
        return false;
    }
    // The measurement starts from the simulation as StartAnimation left it, so it must be created
    // after that call.
    motion_.emplace(scene_.sim);
    shownCentreX_ = motion_->Report().startCentreX;
    shownTick_ = 0;
    ShowMotion();
    Redraw();
    return true;
}

void WebPlayer::Stop() {
    if (!Playing()) {
        return;
    }
    StopAnimation(scene_);
    motion_.reset();
    motionText_.clear();
    Redraw();
}

void WebPlayer::Tick(bool paused) {
    if (!Playing()) {
        return;
    }
    // The input is built anew for each tick, so a changed sub-step setting takes effect on the
    // next one.
    engine_.Run(scene_.sim, TickInputOf(scene_, subStepSetting_));
    motion_->AfterTick(scene_.sim);
    if (motion_->Ticks() - shownTick_ >= kTicksPerMotionText || paused) {
        ShowMotion();
    }
}

std::string WebPlayer::SetFrictionBar(int value) {
    const FrictionChange change = FrictionFromBar(value, kSeparator);
    scene_.settings.Friction = change.Friction;
    return change.Text;
}

std::string WebPlayer::SetStiffnessBar(int value) {
    const double stiffness = StiffnessFromBar(value);
    // The box text is made from the double, while the simulation and the stored value use it
    // rounded to float.
    stiffnessText_ = static_cast<float>(stiffness);
    SetLinkStiffness(scene_, stiffnessText_);
    return DoubleText(stiffness, kSeparator);
}

std::string WebPlayer::SetGravityBar(int value) {
    scene_.settings.Gravity = GravityFromBar(value, kGravityBarMaximum);
    return GravityText(value, kGravityBarMaximum, kSeparator);
}

std::string WebPlayer::SetMuscleRateBar(int value) {
    scene_.design.MuscleRate = MuscleRateFromBar(value);
    return MuscleRateText(scene_.design.MuscleRate, kSeparator);
}

int WebPlayer::BarPosition(int bar) const {
    switch (bar) {
    case 0: {
        // The bar's position whose friction lies nearest.
        const float friction = scene_.settings.Friction;
        int nearest = kFrictionBarMinimum;
        // Searches every position because the stored friction may lie between two of them. The
        // strict comparison lets the lower position win a tie.
        for (int value = kFrictionBarMinimum; value <= kFrictionBarMaximum; ++value) {
            if (std::fabs(FrictionFromBar(value, kSeparator).Friction - friction) <
                std::fabs(FrictionFromBar(nearest, kSeparator).Friction - friction)) {
                nearest = value;
            }
        }
        return nearest;
    }
    case 1:
        // One step is 0.2 of stiffness: 2.5 gives 12.5, rounded to 13, and 40 gives 200, held at
        // 150.
        return std::clamp(static_cast<int>(std::lround(stiffnessText_ * 5.0)), 0,
                          kStiffnessBarMaximum);
    case 2:
        // Zero gravity sits at the middle, 50; a gravity of 0.001 adds 25 and gives 75.
        return std::clamp(static_cast<int>(std::lround(scene_.settings.Gravity * 25000.0)) +
                              kGravityBarMaximum / 2,
                          0, kGravityBarMaximum);
    case 3:
        return MuscleRateBarValue(scene_.design.MuscleRate);
    default:
        // Only the bar is capped: with a setting of 250 it stands at 100 while BoxText still shows
        // 250.
        return std::min(subStepSetting_, kSubStepBarMaximum);
    }
}

std::string WebPlayer::BoxText(int bar) const {
    switch (bar) {
    case 0: {
        const FrictionChange atBar = FrictionFromBar(BarPosition(0), kSeparator);
        // The bar's own text is used only on an exact match; a friction between positions is
        // written out from its value.
        return atBar.Friction == scene_.settings.Friction
                   ? atBar.Text
                   : ShortestText(scene_.settings.Friction, kSeparator);
    }
    case 1:
        return ShortestText(stiffnessText_, kSeparator);
    case 2:
        return NumberText(static_cast<double>(scene_.settings.Gravity) * 25000, 7, kSeparator);
    case 3:
        return MuscleRateText(scene_.design.MuscleRate, kSeparator);
    default:
        return std::to_string(subStepSetting_);
    }
}

void WebPlayer::PointerMoved(int px, int py) {
    ::PointerMoved(scene_, static_cast<float>(px / kScenePixelsPerUnitX),
                   static_cast<float>(py / kScenePixelsPerUnitY));
}

void WebPlayer::PointerPressed(int button) {
    // In the editor the page edits nothing: only a grab while playing.
    if (Playing()) {
        ::PointerPressed(scene_, button, 0);
    }
}

void WebPlayer::PointerReleased() {
    ::PointerReleased(scene_);
}

// Speed covers the ticks since the last showing: a centre moved by 0.5 over 16 ticks gives 0.5 *
// kTicksPerSecond / 16. With no new ticks, as at Play, speed is zero and the reference point
// stays.
void WebPlayer::ShowMotion() {
    const LocomotionReport report = motion_->Report();
    const int ticks = report.ticks - shownTick_;
    const double speed =
        ticks > 0 ? (report.endCentreX - shownCentreX_) * kTicksPerSecond / ticks : 0.0;
    if (ticks > 0) {
        shownCentreX_ = report.endCentreX;
        shownTick_ = report.ticks;
    }
    motionText_ = "Пройдено: " + OneDecimal(report.ticks > 0 ? report.travelX : 0.0) +
                  " ед.    Скорость: " + OneDecimal(speed) + " ед./с";
}

std::string WebPlayer::MetricsJson() const {
    // Without a run there is no report, so the result is empty.
    if (!motion_) {
        return {};
    }
    const LocomotionReport report = motion_->Report();
    return Printed([&](std::FILE* out) { PrintMetrics(out, report, StateHash(scene_.sim)); });
}

std::string WebPlayer::StateCsv() const {
    const int ticks = Ticks();
    return Printed([&](std::FILE* out) { PrintState(out, scene_.sim, ticks); });
}

void WebPlayer::Redraw() {
    if (Playing()) {
        DrawAnimationFrame(scene_, pic_, grafik_, polygonScreen_);
    } else {
        Draw(scene_, pic_, grafik_, polygonScreen_);
    }
    // ToRgba reads the screen pixels, so both surfaces are refreshed before the conversion.
    pic_.Refresh();
    grafik_.Refresh();
    ToRgba(pic_, sceneRgba_);
    ToRgba(grafik_, panelRgba_);
}
