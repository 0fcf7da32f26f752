#pragma once

#include <QDialog>

class QSpinBox;

// Asks how long an exported animation runs and which ticks it shows: a length in seconds of
// the 64-ticks-per-second clock and a frame every so many ticks.
class ExportDialog : public QDialog {
    Q_OBJECT

  public:
    // The longest animation the dialog offers, in seconds.
    static constexpr int kMostSeconds = 600;

    explicit ExportDialog(QWidget* parent);

    int Seconds() const;
    int TicksPerFrame() const;

  private:
    QSpinBox* seconds_ = nullptr;
    QSpinBox* step_ = nullptr;
};
