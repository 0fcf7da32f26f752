#pragma once

// Помощь → Клавиши: a small window that lists every key of the program and what it does. It
// does not lock the main window, so the keys can be tried while it is open.

#include <QDialog>

class KeysWindow : public QDialog {
    Q_OBJECT

  public:
    explicit KeysWindow(QWidget* mainWindow);
};
