#pragma once

// Small interfaces over the facilities of the desktop that the window and its dialogs use,
// so that tests can replace each of them and never block on a real dialog or sound.

#include <QString>

#include <optional>

class QWidget;

// The project file chooser: a path, or nothing when the user cancels. Both offer the .sv2
// files first and JSON files after them.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> ChooseFileToOpen(QWidget* parent) = 0;
    // Asks before it replaces an existing file and adds ".sv2" (".json" with the JSON type
    // chosen) to a name typed without either.
    virtual std::optional<QString> ChooseFileToSave(QWidget* parent) = 0;
    // The file an animation is exported to; adds ".gif" to a name typed without it.
    virtual std::optional<QString> ChooseAnimationToSave(QWidget* parent) = 0;
    // The file a web page is exported to; adds ".html" to a name typed without it.
    virtual std::optional<QString> ChoosePageToSave(QWidget* parent) = 0;
};

// A message box with an OK button, and a question with Yes and No. A message says what the
// program did or how to go on; a warning says that something the user asked for failed, and
// shows the warning icon.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
    virtual void ShowWarning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // True for Yes; No and every other way of closing the box answer no.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The system's default beep.
class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void Beep() = 0;
};

// Reads a string value of a registry key under the local machine's hive. Where the system
// has no registry, nothing is ever there.
class RegistryReader {
  public:
    virtual ~RegistryReader() = default;
    virtual std::optional<QString> ReadLocalMachineString(const QString& key,
                                                          const QString& valueName) const = 0;
};

// Starts a program file directly (never through a shell). Returns false when it cannot start.
class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    virtual bool StartProgram(const QString& programPath) = 0;
};

// The real implementations for the running program.
FileChooser& DesktopFileChooser();
MessageSink& DesktopMessageSink();
Beeper& DesktopBeeper();
const RegistryReader& SystemRegistry();
ProcessLauncher& DesktopProcessLauncher();
