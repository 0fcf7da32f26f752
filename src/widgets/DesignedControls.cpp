#include "DesignedControls.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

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

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, QRect geometry,
                       bool readOnly) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    if (readOnly)
        MakeReadOnly(box);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

void MakeReadOnly(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(true);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->setReadOnly(true);
    QPalette palette = box->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    box->setPalette(palette);
}

QScrollBar* MakeBar(QWidget* parent, const char* name, Qt::Orientation orientation, int repeatMs,
                    int minimum, int maximum, int value, QRect geometry) {
    QScrollBar* bar = repeatMs > 0 ? new RepeatScrollBar(orientation, repeatMs, parent)
                                   : new QScrollBar(orientation, parent);
    bar->setObjectName(name);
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

namespace {

// `font`, or smaller in quarter points down to `smallest` points until `text` is at most `width`
// pixels wide.
QFont FontWithin(QFont font, const QString& text, int width, double smallest) {
    while (font.pointSizeF() > smallest && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}

// What QLineEdit keeps clear between its contents' edge and its text, at either side, and the
// width of its cursor, which its scrolling leaves room for after the last letter.
constexpr int kLineEditSideMargin = 2;
constexpr int kLineEditCursorWidth = 1;

} // namespace

void FitFontToWidth(QWidget* widget, const QString& text, int width) {
    widget->setFont(FontWithin(widget->font(), text, width, 5));
}

int TextWidthInBox(const QLineEdit* box) {
    // The frame as the line edit describes itself to the style when it paints.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
    return contents.width() - 2 * kLineEditSideMargin - kLineEditCursorWidth;
}

void FitFontToBox(QLineEdit* box) {
    const QFont designed = box->font();
    // A number must be whole even where a caption would already be cut at 5 points: the panel's
    // boxes hold six digits in 26 pixels. Only a text too long for 1 point still scrolls.
    const auto fit = [box, designed] {
        box->setFont(FontWithin(designed, box->text(), TextWidthInBox(box), 1));
    };
    fit();
    QObject::connect(box, &QLineEdit::textChanged, box, fit);
}
