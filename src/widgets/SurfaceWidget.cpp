/*
 * Shows a RasterSurface's pixel buffer inside a sunken frame and reports the mouse over it in user
 * coordinates. The surface's onRefresh callback schedules a repaint, and paintEvent then draws the
 * buffer as it stands. Mouse handlers pass through UserPositionOf, which removes the frame's
 * offset and hands the pixel to toUser_. The widget keeps a reference, so the surface must outlive
 * it.
 */
#include "SurfaceWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SurfaceWidget::SurfaceWidget(RasterSurface& surface, PixelToUser toUser, QWidget* parent)
    : QFrame(parent), surface_(surface), toUser_(std::move(toUser)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // Comes after the frame style and line width, which decide frameWidth(): with 2 pixels at each
    // side, a picture 100 wide needs a widget 104 wide.
    setFixedSize(surface_.PixelWidth() + 2 * frameWidth(),
                 surface_.PixelHeight() + 2 * frameWidth());
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.onRefresh = [this] { update(); };
}

SurfaceWidget::~SurfaceWidget() {
    // The callback captures this widget, so it must not remain on the surface afterwards.
    surface_.onRefresh = nullptr;
}

QPoint SurfaceWidget::PicturePixelToWidget(int px, int py) const {
    return contentsRect().topLeft() + QPoint(px, py);
}

int SurfaceWidget::ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 8;
    }
}

int SurfaceWidget::ModifierCode(Qt::KeyboardModifiers modifiers) {
    // The bits add up: Shift with Alt gives 1 + 4 = 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // The image wraps the surface's buffer; it lives only for this paint.
    const QImage image(reinterpret_cast<const uchar*>(surface_.ScreenPixels()),
                       surface_.PixelWidth(), surface_.PixelHeight(), surface_.PixelWidth() * 4,
                       QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image);
}

std::pair<float, float> SurfaceWidget::UserPositionOf(const QMouseEvent* event) const {
    // Floor, not truncation: a pointer at -0.5, on the frame, becomes pixel -1 instead of counting
    // as pixel 0.
    const QPointF inside = event->position() - QPointF(contentsRect().topLeft());
    return toUser_(static_cast<int>(std::floor(inside.x())),
                   static_cast<int>(std::floor(inside.y())));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    const auto [x, y] = UserPositionOf(event);
    emit pointerMoved(x, y);
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
    const auto [x, y] = UserPositionOf(event);
    emit pointerPressed(ButtonCode(event->button()), ModifierCode(event->modifiers()), x, y);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    const auto [x, y] = UserPositionOf(event);
    emit pointerReleased(ButtonCode(event->button()), ModifierCode(event->modifiers()), x, y);
}

// Delivered in place of the second press of a double-click, so it must not act as a press.
void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [x, y] = UserPositionOf(event);
    emit pointerDoubleClicked(x, y);
}

std::pair<float, float> ScenePixelToUser(int px, int py) {
    return {static_cast<float>(px / kScenePixelsPerUnitX),
            static_cast<float>(py / kScenePixelsPerUnitY)};
}

std::pair<float, float> MusclePanelPixelToUser(int px, int py) {
    // The panel is one unit wide.
    return {static_cast<float>(px / static_cast<double>(kMusclePanelPixelWidth)),
            static_cast<float>(py * static_cast<double>(kMusclePanelUnitHeight) /
                               kMusclePanelPixelHeight)};
}
