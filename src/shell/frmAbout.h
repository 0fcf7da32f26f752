#pragma once

#include "widgets/MainWindowLock.h"
#include "widgets/Platform.h"

#include <QDialog>

#include <optional>

// The program file of the System Information tool, as the registry names it: the value "PATH" of
// "SOFTWARE\Microsoft\Shared Tools\MSINFO" when it is there, otherwise the value "MSINFO" of
// "SOFTWARE\Microsoft\Shared Tools Location" followed by "\MSINFO32.EXE" when that file exists.
// Nothing when neither holds.
std::optional<QString> SystemInformationProgram(const RegistryReader& registry);

// The about box: name, version, description, the path of the running program, a warning, and
// a button that starts System Information. It is modeless and created anew for every opening;
// it deletes itself when it closes. Like the other dialogs it is a window of its own, so that
// disabling the main window does not disable it.
class frmAbout : public QDialog {
    Q_OBJECT

  public:
    // Disables and hides `mainWindow` until the dialog closes (by OK, Enter, Esc or the close
    // box), then enables and shows it again. "Системная информация..." starts the tool found in
    // `registry` with `launcher`, or tells `messages` that it cannot. The three services must
    // outlive the dialog; the dialog is deleted together with `mainWindow` if that goes first.
    frmAbout(QWidget* mainWindow, const RegistryReader& registry, ProcessLauncher& launcher,
             MessageSink& messages);

    // Every way of closing passes here.
    void done(int result) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void StartSystemInformation();

    MainWindowLock lock_;
    const RegistryReader& registry_;
    ProcessLauncher& launcher_;
    MessageSink& messages_;
};
