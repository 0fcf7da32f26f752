#pragma once

// The browser player's state: the scene the window would hold, the random sequence it never
// reseeds, the tick engine on one thread, the two pictures and the motion since Play. It does
// what the window's player and panel do, one call per user action, so that the page's glue
// only forwards events and copies pixels.

#include "project/DesignJson.h"
#include "scene/RandomSequence.h"
#include "scene/Scene.h"
#include "sim/LocomotionMetrics.h"
#include "sim/TickEngine.h"
#include "view/PolygonScreen.h"
#include "view/RasterSurface.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WebPlayer {
  public:
    // Start-up with the default block, in the editor.
    WebPlayer();

    // Replaces the design with a file image, .sv2 or JSON (told apart by content, as the desktop
    // reads files); false, with the Russian reason in Message(), when the file is refused, and
    // then the design and any run stay as they were. A JSON design's settings set the panel.
    bool Load(std::span<const std::uint8_t> bytes, const std::string& name);
    // The same for the link form of a design (the page's address after "#d=").
    bool LoadLink(std::string_view text);
    // The link form of the design with the panel's settings; empty, with the reason in
    // Message(), when the design has none.
    std::string LinkText();
    // The design as a .sv2 file image.
    std::vector<std::uint8_t> SaveBytes() const;

    // Play as the Play button: false, changing nothing, when the design cannot play.
    bool Play();
    // Back to the editor.
    void Stop();
    bool Playing() const { return scene_.Editing != kTrue; }
    // One timer tick while playing; the frame is drawn by Redraw. `paused` says the tick is a
    // single one of a paused run, whose motion the status line shows at once.
    void Tick(bool paused);
    int Ticks() const { return motion_ ? motion_->Ticks() : 0; }

    // The bars of the parameter panel; each returns the text its box shows.
    std::string SetFrictionBar(int value);
    std::string SetStiffnessBar(int value);
    std::string SetGravityBar(int value);
    std::string SetMuscleRateBar(int value);
    void SetSubStepSetting(int value) { subStepSetting_ = value; }
    // Where bar `bar` (as SetBar numbers them) stands and what its box shows for the value in
    // force, as the window's panel shows a loaded design's settings without setting them.
    int BarPosition(int bar) const;
    std::string BoxText(int bar) const;

    // The pointer over the scene view, in its pixels, and its button.
    void PointerMoved(int px, int py);
    void PointerPressed(int button);
    void PointerReleased();

    // The status line: empty in the editor, shown anew at Play, every 16 ticks and at every
    // single tick while paused, as the window's.
    const std::string& MotionText() const { return motionText_; }
    // The runner's --metrics JSON for the run since Play.
    std::string MetricsJson() const;
    // The runner's CSV state lines of the current tick.
    std::string StateCsv() const;

    // Redraws both pictures (the frame while playing, the editor picture otherwise) and converts
    // them to RGBA bytes for the page's canvases.
    void Redraw();
    const std::uint8_t* SceneRgba() const { return sceneRgba_.data(); }
    const std::uint8_t* PanelRgba() const { return panelRgba_.data(); }

    const std::string& Message() const { return message_; }

  private:
    // The status line now; the speed is taken over the ticks since it was last shown.
    void ShowMotion();
    bool Install(JsonLoadResult loaded);
    PanelSettings Settings() const;

    Scene scene_;
    RandomSequence random_;
    TickEngine engine_{1};
    RasterSurface pic_;
    RasterSurface grafik_;
    PolygonPixels polygonScreen_;
    int subStepSetting_;
    float stiffnessText_;
    std::optional<LocomotionMetrics> motion_;
    double shownCentreX_ = 0;
    int shownTick_ = 0;
    std::vector<std::uint8_t> sceneRgba_;
    std::vector<std::uint8_t> panelRgba_;
    std::string motionText_;
    std::string message_;
};
