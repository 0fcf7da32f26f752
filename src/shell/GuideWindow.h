#pragma once

// Помощь → Руководство: the program's short guide in a window of its own, read from the HTML
// file installed with the program. Like the keys window it does not lock the main window, so
// what it describes can be tried while it is open.

#include <QDialog>
#include <QString>
#include <QStringList>

class GuideWindow : public QDialog {
    Q_OBJECT

  public:
    // `html` is the guide's text.
    GuideWindow(const QString& html, QWidget* mainWindow);
};

// Where the guide is looked for, in order: beside the examples in the data folder found
// relative to the executable, beside the executable, in the data folder the build was
// configured to install to, and in the source tree the program was built from.
QStringList GuideFileCandidates();
// The first candidate that exists; empty when none does.
QString FindGuideFile();
