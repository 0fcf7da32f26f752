#pragma once

// The program's own pictures, drawn with QPainter so that no image files are needed.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// A 16 x 16 toolbar picture by key: "New", "Open", "Save", "Macro", "LINE", "KEY06", "Pause",
// "Step", "Select".
// An unknown key gives a null pixmap.
QPixmap ToolbarPixmap(const QString& key);
QIcon ToolbarIcon(const QString& key);

// The program's icon: three linked points, one link a muscle.
QIcon ProgramIcon();
QPixmap ProgramPixmap(int size);

// The scene view's own pointer: an open ring with a centre dot, shown over a point or link
// that a click would act on, and over the scene during animation.
QCursor ScenePointerCursor();
