/*
 * Disables the main window for as long as the lock holds it, and gives it back in Release, which
 * the destructor also runs.
 */
#include "MainWindowLock.h"

#include <QDialog>

MainWindowLock::MainWindowLock(QDialog* dialog, QWidget* mainWindow, Mode mode)
    : mainWindow_(mainWindow), mode_(mode) {
    if (!mainWindow_)
        return;
    mainWindow_->setEnabled(false);
    if (mode_ == Mode::DisableAndHide)
        mainWindow_->hide();
    // The connection goes with the dialog, so it never outlives this lock.
    QObject::connect(mainWindow_, &QObject::destroyed, dialog, [this, dialog] {
        // Cleared first: deleting the dialog can run Release, which must not touch the dying
        // window.
        mainWindow_ = nullptr;
        delete dialog;
    });
}

MainWindowLock::~MainWindowLock() {
    Release();
}

void MainWindowLock::Release() {
    if (mainWindow_) {
        mainWindow_->setEnabled(true);
        if (mode_ != Mode::Disable)
            mainWindow_->show();
    }
    mainWindow_ = nullptr;
}
