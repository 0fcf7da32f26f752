#pragma once

#include <QDialog>
#include <QString>

// The window flags of the program's dialogs: a fixed border with a title and a close box, no
// minimise or maximise box.
inline constexpr Qt::WindowFlags kDesignedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::MSWindowsFixedSizeDialogHint;

// Names and titles a dialog and gives it its designed fixed size in twips and the small face
// its designed sizes suit. It is deleted when closed, and closing it never ends the program,
// even while it is the only window shown.
void SetUpDesignedDialog(QDialog* dialog, const QString& name, const QString& title, int widthTwips,
                         int heightTwips);
