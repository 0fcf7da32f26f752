#pragma once

#include "widgets/MainWindowLock.h"

#include "scene/Scene.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;

// The options dialog "Пераметры": the link width, the point-circle radius and the visibility of
// links and circles in animation frames. It is modeless and created anew for every opening; it
// deletes itself when it closes. Like the other dialogs it is a window of its own, so that
// disabling the main window does not disable it.
class frmOptions : public QDialog {
    Q_OBJECT

  public:
    // Shows `current`, centred on the screen, and disables `mainWindow` until the dialog closes.
    // Numbers are written and read with `decimalSeparator`. The dialog edits its own copy of the
    // settings: "Применить" and OK hand the edited copy to `apply`; OK then closes; Cancel, Esc
    // and the close box close without handing anything back. The dialog is deleted together
    // with `mainWindow` if that goes first.
    frmOptions(QWidget* mainWindow, const DisplaySettings& current,
               std::function<void(const DisplaySettings&)> apply, char decimalSeparator);

    // Every way of closing passes here; it enables and shows the main window.
    void done(int result) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Apply();

    MainWindowLock lock_;
    DisplaySettings settings_;
    std::function<void(const DisplaySettings&)> apply_;
    char decimalSeparator_;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QCheckBox* check1_ = nullptr;
};
