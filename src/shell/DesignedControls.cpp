/*
 * Supplies two widgets, a label that stacks its letters and a scroll bar with its own repeat rate,
 * and helpers that build named, placed controls and size their fonts. The helpers hand back raw
 * pointers to controls owned by the parent passed in.
 */
#include "DesignedControls.h"

#include <QPainter>

#include <algorithm>

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void VerticalLabel::paintEvent(QPaintEvent*) {
    const QString caption = text();
    // Leaving here also keeps the division by the caption's length below from dividing by zero.
    if (caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // Letters as close as the font allows, closer when the caption would not fit.
    const int step = std::min(metrics.height(), height() / static_cast<int>(caption.size()));
    // Ten letters in a label 120 pixels high, with a font height of 16, get a step of min(16, 12)
    // = 12, so the cells start at 0, 12, up to 108.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QRect cell(0, static_cast<int>(i) * step, width(), step);
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignVCenter, caption.mid(i, 1));
    }
}

RepeatScrollBar::RepeatScrollBar(Qt::Orientation orientation, int repeatMilliseconds,
                                 QWidget* parent)
    : QScrollBar(orientation, parent), repeatMilliseconds_(repeatMilliseconds) {}

void RepeatScrollBar::mousePressEvent(QMouseEvent* event) {
    // The base class goes first: it sets the repeat action tested below, which stays
    // SliderNoAction when the press started no repeating.
    QScrollBar::mousePressEvent(event);
    // The base class has started repeating at its default rate after its usual initial delay
    // of 500 ms; keep the delay and replace the rate.
    if (repeatAction() != SliderNoAction)
        setRepeatAction(repeatAction(), 500, repeatMilliseconds_);
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, QRect geometry,
                       bool readOnly) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setReadOnly(readOnly);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

QScrollBar* MakeBar(QWidget* parent, const char* name, Qt::Orientation orientation, int repeatMs,
                    int minimum, int maximum, int value, QRect geometry) {
    QScrollBar* bar = repeatMs > 0 ? new RepeatScrollBar(orientation, repeatMs, parent)
                                   : new QScrollBar(orientation, parent);
    bar->setObjectName(name);
    // The range precedes the value because setValue clamps to the current range, and a new bar's 0
    // to 99 would cut 150 down to 99.
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    bar->setGeometry(geometry);
    return bar;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QFont PointFont(const QWidget* widget, double points, bool bold) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void FitFontToWidth(QWidget* widget, const QString& text, int width) {
    QFont font = widget->font();
    // Shrinks in quarter points until the text fits or the size is 5 or less, so a long text may
    // still be too wide. A font sized in pixels reports -1 and is left as it is.
    while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    widget->setFont(font);
}
