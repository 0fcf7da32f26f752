#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

// Keeps the main window out of reach while a modeless dialog is open: disabled, and for some
// dialogs hidden, until the dialog is done or destroyed.
//
// The dialog must be a window of its own rather than a child of the main window, since a child
// would be disabled together with it. For the same reason the main window does not delete it;
// the lock deletes the dialog when the main window is destroyed first.
class MainWindowLock {
  public:
    // What becomes of the main window while the dialog is open, and after.
    enum class Mode {
        Disable,         // disabled, then enabled again
        DisableThenShow, // disabled, then enabled and shown
        DisableAndHide,  // disabled and hidden, then enabled and shown
    };

    // Locks `mainWindow` at once; nothing happens when it is null. The lock is meant to be a
    // member of `dialog`.
    MainWindowLock(QDialog* dialog, QWidget* mainWindow, Mode mode);
    ~MainWindowLock();

    MainWindowLock(const MainWindowLock&) = delete;
    MainWindowLock& operator=(const MainWindowLock&) = delete;

    // Gives the main window back; later calls do nothing. The dialog calls it from done(),
    // before it hides itself, so that at no moment is no window shown.
    void Release();

  private:
    QPointer<QWidget> mainWindow_;
    Mode mode_;
};
