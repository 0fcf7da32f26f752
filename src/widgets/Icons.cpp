/*
 * Draws the toolbar pictures, the program icon and the scene pointer in code. Paint supplies a
 * transparent square pixmap with a painter on it, and the function passed to it draws the picture.
 * ToolbarPixmap chooses that function by key, while ProgramPixmap and ScenePointerCursor pass
 * lambdas. Nothing is cached here, so each call paints anew, and a QGuiApplication must exist
 * first because QPixmap needs one.
 */
#include "Icons.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <functional>

namespace {

QPixmap Paint(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels, so it is cleared before drawing; whatever a picture
    // leaves untouched stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter);
    return pixmap;
}

void DrawNew(QPainter& p) {
    const QPolygon page({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.setBrush(QColor(208, 208, 208));
    p.drawPolygon(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
}

void DrawOpen(QPainter& p) {
    p.setPen(QColor(96, 72, 0));
    p.setBrush(QColor(232, 200, 96));
    p.drawPolygon(QPolygon({{1, 3}, {5, 3}, {6, 4}, {12, 4}, {12, 13}, {1, 13}}));
    p.setBrush(QColor(248, 224, 136));
    p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {12, 13}, {1, 13}}));
}

void DrawSave(QPainter& p) {
    p.setPen(QColor(24, 24, 64));
    p.setBrush(QColor(48, 64, 160));
    // With a one-pixel pen drawRect covers one pixel more than its size each way, so 13 from 1
    // reaches pixel 14; the fillRect below has no outline and covers exactly 2 by 2.
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 7, 5);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(4, 10, 7, 4);
    p.fillRect(8, 11, 2, 2, QColor(24, 24, 64));
}

void DrawMacro(QPainter& p) {
    // A point on the grid under a cross-hair: point editing.
    p.setPen(QColor(128, 128, 128));
    for (int x = 2; x < 16; x += 4)
        for (int y = 2; y < 16; y += 4)
            p.drawPoint(x, y);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(8, 8), 3, 3);
    p.setPen(QColor(185, 0, 0));
    // The ticks stop at 3 and resume at 13, clear of the ring, which with its pen spans about 4 to
    // 12.
    p.drawLine(8, 0, 8, 3);
    p.drawLine(8, 13, 8, 15);
    p.drawLine(0, 8, 3, 8);
    p.drawLine(13, 8, 15, 8);
}

void DrawLine(QPainter& p) {
    // A link between two points, highlighted as a chosen link.
    p.setPen(QPen(QColor(0, 192, 0), 3));
    p.drawLine(3, 12, 12, 3);
    // The thin grey line goes over the wide green one, leaving a green edge along both sides.
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.drawLine(3, 12, 12, 3);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(3, 12), 2, 2);
    p.drawEllipse(QPoint(12, 3), 2, 2);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(8, 8), 1, 1);
}

void DrawKey06(QPainter& p) {
    // A cluster of points all linked to each other: connect within a radius.
    const QPoint points[] = {{3, 3}, {12, 2}, {13, 12}, {4, 13}, {8, 8}};
    p.setPen(QPen(QColor(0, 0, 255), 1));
    // Pairs are taken in both orders and with themselves: 25 calls draw 10 different links, and
    // the five zero-length ones vanish under the dots painted afterwards.
    for (const QPoint& a : points)
        for (const QPoint& b : points)
            p.drawLine(a, b);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    for (const QPoint& a : points)
        p.drawEllipse(a, 1, 1);
}

void DrawPause(QPainter& p) {
    // Two bars: the clock held.
    p.fillRect(4, 3, 3, 10, QColor(48, 48, 48));
    p.fillRect(9, 3, 3, 10, QColor(48, 48, 48));
}

void DrawStep(QPainter& p) {
    // A bar and one triangle: a single tick forward.
    p.fillRect(3, 3, 2, 10, QColor(48, 48, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygon({{7, 3}, {13, 8}, {7, 13}}));
}

void DrawSelect(QPainter& p) {
    // A dashed box around two points: the selection tool marks what the box spans.
    p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(1, 1, 13, 13);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 255));
    p.drawEllipse(QPoint(5, 5), 2, 2);
    p.drawEllipse(QPoint(10, 10), 2, 2);
}

void DrawProgram(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 32-unit grid, pen widths included: at size 48 the factor is 1.5
    // and a pen of 2 becomes 3 pixels. Dividing by 32.0 matters, as integer division would give 0
    // for size 16.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(224, 224, 224));
    p.drawRoundedRect(0, 0, 32, 32, 5, 5);
    const QPointF a(6, 25), b(26, 25), c(16, 7);
    p.setPen(QPen(QColor(96, 96, 96), 2));
    p.drawLine(a, b);
    p.drawLine(b, c);
    p.setPen(QPen(QColor(0, 0, 255), 3));
    p.drawLine(a, c);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    for (const QPointF& q : {a, b, c})
        p.drawEllipse(q, 3, 3);
}

} // namespace

QPixmap ToolbarPixmap(const QString& key) {
    if (key == "New")
        return Paint(16, DrawNew);
    if (key == "Open")
        return Paint(16, DrawOpen);
    if (key == "Save")
        return Paint(16, DrawSave);
    if (key == "Macro")
        return Paint(16, DrawMacro);
    if (key == "LINE")
        return Paint(16, DrawLine);
    if (key == "KEY06")
        return Paint(16, DrawKey06);
    if (key == "Pause")
        return Paint(16, DrawPause);
    if (key == "Step")
        return Paint(16, DrawStep);
    if (key == "Select")
        return Paint(16, DrawSelect);
    // Keys match exactly, case included, so "Line" ends here though "LINE" has a picture.
    return {};
}

QIcon ToolbarIcon(const QString& key) {
    const QPixmap pixmap = ToolbarPixmap(key);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap ProgramPixmap(int size) {
    return Paint(size, [size](QPainter& p) { DrawProgram(p, size); });
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is painted at its own scale, so Qt need not stretch one picture for these three.
    for (int size : {16, 32, 48})
        icon.addPixmap(ProgramPixmap(size));
    return icon;
}

QCursor ScenePointerCursor() {
    // An odd side gives a true centre pixel, 10, with ten pixels on either side. The hot spot
    // below must stay on it.
    const QPixmap pixmap = Paint(21, [](QPainter& p) {
        // White under black so that the pointer shows on the grey scene and on black links.
        for (const auto& [colour, width] :
             {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
            p.setPen(QPen(colour, width));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(10, 10), 6, 6);
            p.drawLine(10, 0, 10, 3);
            p.drawLine(10, 17, 10, 20);
            p.drawLine(0, 10, 3, 10);
            p.drawLine(17, 10, 20, 10);
        }
        p.fillRect(9, 9, 3, 3, Qt::black);
    });
    return QCursor(pixmap, 10, 10);
}
