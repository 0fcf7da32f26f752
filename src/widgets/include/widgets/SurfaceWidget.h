#pragma once

// Shows a RasterSurface's screen image inside a sunken border and reports the mouse in the
// surface's user scale.

#include "view/RasterSurface.h"

#include <QFrame>

#include <functional>
#include <utility>

class SurfaceWidget : public QFrame {
    Q_OBJECT

  public:
    // Turns a pixel position inside the picture into user coordinates.
    using PixelToUser = std::function<std::pair<float, float>(int px, int py)>;

    // The widget shows `surface` (which must outlive it) and takes over its onRefresh hook.
    SurfaceWidget(RasterSurface& surface, PixelToUser toUser, QWidget* parent);
    ~SurfaceWidget() override;

    RasterSurface& surface() { return surface_; }
    // The widget position of a pixel of the picture, for tests that click at scene coordinates.
    QPoint PicturePixelToWidget(int px, int py) const;

    // Buttons as 1 left, 2 right, 4 middle (8 any other); modifiers as 1 Shift, 2 Ctrl, 4 Alt.
    static int ButtonCode(Qt::MouseButton button);
    static int ModifierCode(Qt::KeyboardModifiers modifiers);

  signals:
    void pointerMoved(float x, float y);
    void pointerPressed(int button, int modifiers, float x, float y);
    void pointerReleased(int button, int modifiers, float x, float y);
    void pointerDoubleClicked(float x, float y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    std::pair<float, float> UserPositionOf(const QMouseEvent* event) const;

    RasterSurface& surface_;
    PixelToUser toUser_;
};

// The scene view PIC: x = px / kScenePixelsPerUnitX, y = py / kScenePixelsPerUnitY.
std::pair<float, float> ScenePixelToUser(int px, int py);
// The muscle panel Grafik: x = px / 85, y = py × 15 / 381.
std::pair<float, float> MusclePanelPixelToUser(int px, int py);
