#pragma once

// The drawing surface of a picture box: a persistent image with a user coordinate scale,
// pen state, and device-pixel calls for the scene view's direct drawing.

#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A device pixel of the scene view, as handed to the polygon call.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A colour in the host's 0x00BBGGRR encoding: 0x0000FF is red, 0xFF0000 blue.
using Color = std::uint32_t;
inline constexpr Color Rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kBlue = 0xFF0000;
inline constexpr Color kRed = 0x0000FF;

enum class DrawMode { CopyPen = 13, Invert = 6 };
enum class FillStyle { Solid = 0, Transparent = 1 };

// One line of a batch: its ends in user coordinates, its colour and the draw width it takes.
struct LineCall {
    float x1, y1, x2, y2;
    Color color;
    int width;
};

class Surface {
  public:
    virtual ~Surface() = default;

    // Erases the image to the background.
    virtual void Clear() = 0;

    // Pen state.
    virtual void SetDrawWidth(int pixels) = 0;
    virtual int DrawWidth() const = 0;
    virtual void SetSolidLineStyle() = 0;
    virtual void SetDrawMode(DrawMode mode) = 0;
    virtual void SetFillStyle(FillStyle style) = 0;
    virtual void SetForeColor(Color color) = 0;
    virtual Color ForeColor() const = 0;

    // Drawing in user coordinates; without a colour the foreground colour is used.
    virtual void Point(float x, float y) = 0;
    virtual void Line(float x1, float y1, float x2, float y2) = 0;
    virtual void Line(float x1, float y1, float x2, float y2, Color color) = 0;
    // The lines of a batch in order, each as SetDrawWidth(width) where the width changes and
    // Line(x1, y1, x2, y2, color); a surface may take a long batch at once.
    virtual void Lines(const LineCall* calls, std::size_t count);
    virtual void Circle(float x, float y, float radius) = 0; // radius measured along x
    virtual void Circle(float x, float y, float radius, Color color) = 0;

    // The dots of a grid at (i + 0.5, j + 0.5) for i = 0 .. columns - 1 and j = 0 .. rows - 1,
    // each a Point in the foreground colour. One call, so that a surface may cache it.
    virtual void GridDots(int columns, int rows) = 0;

    // The width of the user scale.
    virtual float ScaleWidth() const = 0;
    // Where the user scale lies on the device pixels: the user position (x, y) becomes the pixel
    // ((x - originX) × unitX, (y - originY) × unitY). A camera's view of the scene sets it
    // (Camera.h); a surface that does not draw pixels has no such scale and ignores it.
    virtual void SetUserView(double /*originX*/, double /*originY*/, double /*unitX*/,
                             double /*unitY*/) {}

    // With persistent drawing off, drawing goes to the screen only; the next Refresh erases it.
    virtual void SetPersistentDrawing(bool on) = 0;
    // Copies the persistent image to the screen.
    virtual void Refresh() = 0;

    // Device-pixel drawing with the current pen and, for Polygon, the fill.
    virtual void MoveToEx(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polygon(const PixelPoint* corners, int count) = 0;

    // A surface may keep a copy of its persistent image as a run of calls from Clear on left
    // it, so that a picture that opens with the same run starts from that copy instead of
    // drawing it again. The caller names the run by a key it writes into LayerKey (nullptr: the
    // surface keeps no copy). RestoreLayer, in place of Clear and the run, puts the copy back
    // when the key is the one it was kept under; KeepLayer, after the run, keeps the image under
    // the key. The key has to tell apart every two runs that would leave different pixels.
    virtual std::vector<std::uint32_t>* LayerKey() { return nullptr; }
    virtual bool RestoreLayer() { return false; }
    virtual void KeepLayer() {}
};

// The scene view's pixels per user unit, which the device-pixel calls use.
inline constexpr double kScenePixelsPerUnitX = 6.87;
inline constexpr double kScenePixelsPerUnitY = 6.49;

// A scene position as a device pixel of the scene view, rounded to nearest with ties to even.
PixelPoint ScenePixel(float x, float y);

// Positions farther than this from the origin, in scene units, are drawn as if they were this far:
// far outside the view, and near enough that 6.87 times it fits in 32 bits.
inline constexpr float kFarScene = 1e8f;

// A scene position that may have run away as a device pixel: a coordinate that is not a number
// counts as 0 and each is kept within kFarScene, so the conversion is always defined.
PixelPoint FarScenePixel(float x, float y);

// A pixel coordinate rounded to nearest with ties to even, saturated to 32 bits; NaN gives
// INT32_MIN.
std::int32_t RoundToPixel(double value);
