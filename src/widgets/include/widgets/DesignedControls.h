#pragma once

// The controls of the designed windows: small widget variants the main window's panel needs,
// builders that name and place a control at its designed geometry, and the font fitting that
// keeps a caption inside the box it was designed for.

#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>

// A caption written top to bottom, one letter under the other, in a narrow label. text()
// stays the plain caption.
class VerticalLabel : public QLabel {
  public:
    VerticalLabel(const QString& text, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A scroll bar whose arrows and track repeat at a chosen interval while held down.
class RepeatScrollBar : public QScrollBar {
  public:
    RepeatScrollBar(Qt::Orientation orientation, int repeatMilliseconds, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int repeatMilliseconds_;
};

// A text box named `name` at `geometry`, without inner margins: the designed boxes are narrow.
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text, QRect geometry,
                       bool readOnly);

// Makes a text or number box read-only and look it: its field takes the window's colour, as a
// disabled box's does, while its text stays as legible as an editable box's. Every read-only
// box of the program is made so here.
void MakeReadOnly(QWidget* box);

// A scroll bar named `name` at `geometry` that moves by 1 per arrow and per page; with
// `repeatMs` above 0 its arrows and track repeat at that interval while held down.
QScrollBar* MakeBar(QWidget* parent, const char* name, Qt::Orientation orientation, int repeatMs,
                    int minimum, int maximum, int value, QRect geometry);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);

// The widget's font at `points`, bold or not.
QFont PointFont(const QWidget* widget, double points, bool bold);

// The designed boxes were made for a narrower face than this system may have: a caption that
// would be wider than `width` pixels is written smaller, in quarter points down to 5 points.
void FitFontToWidth(QWidget* widget, const QString& text, int width);

// The pixels a line edit gives its text: its contents less the style's frame, the text margins,
// the 2 pixels the line edit keeps clear at either side and the cursor's pixel. A wider text
// scrolls, and the box then shows only a part of its number.
int TextWidthInBox(const QLineEdit* box);

// Keeps the box's number whole at the box's designed size. The box's present font is the designed
// one: now and whenever the text changes, the box is written at that font again, so that a short
// text grows back, and then smaller in quarter points, down to 1 point, until the text fits
// TextWidthInBox. Call it once the box has its designed font and geometry.
void FitFontToBox(QLineEdit* box);
