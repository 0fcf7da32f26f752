// The C functions the page calls. Texts come back as UTF-8 strings that stay valid until the
// next call that returns one; bytes come back through Bytes() and BytesSize().

#include "WebPlayer.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

WebPlayer& Player() {
    static WebPlayer player;
    return player;
}

std::string& Text() {
    static std::string text;
    return text;
}

const char* Returned(std::string text) {
    Text() = std::move(text);
    return Text().c_str();
}

std::vector<std::uint8_t>& Bytes() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* bv_alloc(int size) {
    return std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
}

EMSCRIPTEN_KEEPALIVE void bv_free(void* pointer) {
    std::free(pointer);
}

EMSCRIPTEN_KEEPALIVE int bv_load(const std::uint8_t* bytes, int size, const char* name) {
    return Player().Load({bytes, static_cast<std::size_t>(size)}, name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int bv_load_link(const char* text) {
    return Player().LoadLink(text) ? 1 : 0;
}

// The link form of the design; empty, with the reason in bv_message, when it has none.
EMSCRIPTEN_KEEPALIVE const char* bv_link() {
    return Returned(Player().LinkText());
}

EMSCRIPTEN_KEEPALIVE const char* bv_message() {
    return Returned(Player().Message());
}

// The design's .sv2 image, read through bv_bytes.
EMSCRIPTEN_KEEPALIVE int bv_save() {
    Bytes() = Player().SaveBytes();
    return static_cast<int>(Bytes().size());
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* bv_bytes() {
    return Bytes().data();
}

EMSCRIPTEN_KEEPALIVE int bv_play() {
    return Player().Play() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void bv_stop() {
    Player().Stop();
}

EMSCRIPTEN_KEEPALIVE int bv_playing() {
    return Player().Playing() ? 1 : 0;
}

// `count` ticks, the frame drawn once after the last; returns the ticks since Play. `paused`
// marks a single tick of a paused run.
EMSCRIPTEN_KEEPALIVE int bv_tick(int count, int paused) {
    for (int i = 0; i < count; ++i) {
        Player().Tick(paused != 0);
    }
    Player().Redraw();
    return Player().Ticks();
}

EMSCRIPTEN_KEEPALIVE int bv_ticks() {
    return Player().Ticks();
}

// The bars: 0 friction, 1 stiffness, 2 gravity, 3 muscle rate, 4 sub-steps. Returns the box's text.
EMSCRIPTEN_KEEPALIVE const char* bv_set_bar(int bar, int value) {
    switch (bar) {
    case 0:
        return Returned(Player().SetFrictionBar(value));
    case 1:
        return Returned(Player().SetStiffnessBar(value));
    case 2:
        return Returned(Player().SetGravityBar(value));
    case 3:
        return Returned(Player().SetMuscleRateBar(value));
    default:
        Player().SetSubStepSetting(value);
        return Returned(std::to_string(value));
    }
}

// Where a bar stands and what its box shows for the value in force.
EMSCRIPTEN_KEEPALIVE int bv_bar_position(int bar) {
    return Player().BarPosition(bar);
}

EMSCRIPTEN_KEEPALIVE const char* bv_box_text(int bar) {
    return Returned(Player().BoxText(bar));
}

EMSCRIPTEN_KEEPALIVE void bv_pointer_move(int px, int py) {
    Player().PointerMoved(px, py);
}

EMSCRIPTEN_KEEPALIVE void bv_pointer_down(int button) {
    Player().PointerPressed(button);
}

EMSCRIPTEN_KEEPALIVE void bv_pointer_up() {
    Player().PointerReleased();
}

EMSCRIPTEN_KEEPALIVE const char* bv_motion() {
    return Returned(Player().MotionText());
}

EMSCRIPTEN_KEEPALIVE const char* bv_metrics() {
    return Returned(Player().MetricsJson());
}

EMSCRIPTEN_KEEPALIVE const char* bv_state() {
    return Returned(Player().StateCsv());
}

EMSCRIPTEN_KEEPALIVE void bv_redraw() {
    Player().Redraw();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* bv_scene_rgba() {
    return Player().SceneRgba();
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* bv_panel_rgba() {
    return Player().PanelRgba();
}

} // extern "C"
