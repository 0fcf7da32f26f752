#pragma once

#include "widgets/MainWindowLock.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QScrollBar;

// The dialog of the command "Соединить точки в радиусе": a radius from 1 to 120 chosen on a
// scroll bar, by the mouse or by the keys once Tab has brought the focus to it, and confirmed with
// OK or Enter. It is modeless and created anew for every opening; it deletes itself when it
// closes.
//
// It is a window of its own rather than a child of the main window: a child window would be
// disabled together with the main window, which this dialog disables while it is open.
class SoedTochk : public QDialog {
    Q_OBJECT

  public:
    // Disables `mainWindow` until the dialog closes. OK calls `onOk` with the radius, then
    // closes; Cancel, Esc and the close box only close. The dialog is deleted together with
    // `mainWindow` if that goes first.
    SoedTochk(QWidget* mainWindow, std::function<void(float radius)> onOk);

    // Every way of closing passes here: OK, Cancel, Esc and the close box.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MainWindowLock lock_;
    std::function<void(float)> onOk_;
    QLineEdit* text1_ = nullptr;
    QScrollBar* scrollBar1_ = nullptr;
};
