#pragma once

// Small widget variants the main window's panel needs.

#include <QLabel>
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
