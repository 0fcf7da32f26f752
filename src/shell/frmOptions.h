#pragma once

#include "MainWindowLock.h"

#include "scene/Scene.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

// The options dialog "Пераметры": the link width, the point-circle radius and the visibility of
// links and circles in animation frames. It is modeless and created anew for every opening; it
// deletes itself when it closes. Like the other dialogs it is a window of its own, so that
// disabling the main window does not disable it.
class frmOptions : public QDialog {
    Q_OBJECT

  public:
    // Shows the current settings of `scene`, centred on the screen, and disables `mainWindow`
    // until the dialog closes. Numbers are written and read with `decimalSeparator`.
    // "Применить" and OK write PicDrawWidth, PicCircleRadius and SoedinVisible; OK then closes;
    // Cancel, Esc and the close box close without writing. `scene` must outlive the dialog; the
    // dialog is deleted together with `mainWindow` if that goes first.
    frmOptions(QWidget* mainWindow, Scene& scene, char decimalSeparator);

    // Every way of closing passes here; it enables and shows the main window.
    void done(int result) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Apply();

    MainWindowLock lock_;
    Scene& scene_;
    char decimalSeparator_;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QCheckBox* check1_ = nullptr;
};
