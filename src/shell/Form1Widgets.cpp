#include "Form1Widgets.h"

#include <QPainter>

#include <algorithm>

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void VerticalLabel::paintEvent(QPaintEvent*) {
    const QString caption = text();
    if (caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // Letters as close as the font allows, closer when the caption would not fit.
    const int step = std::min(metrics.height(), height() / static_cast<int>(caption.size()));
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QRect cell(0, static_cast<int>(i) * step, width(), step);
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter, caption.mid(i, 1));
    }
}

RepeatScrollBar::RepeatScrollBar(Qt::Orientation orientation, int repeatMilliseconds,
                                 QWidget* parent)
    : QScrollBar(orientation, parent), repeatMilliseconds_(repeatMilliseconds) {}

void RepeatScrollBar::mousePressEvent(QMouseEvent* event) {
    QScrollBar::mousePressEvent(event);
    // The base class has started repeating at its default rate after its usual initial delay
    // of 500 ms; keep the delay and replace the rate.
    if (repeatAction() != SliderNoAction)
        setRepeatAction(repeatAction(), 500, repeatMilliseconds_);
}
