/*
 * Shows the HTML guide in one window, from an overriding path if one is set, else from the file
 * found among the program's files.
 */
#include "Form1.h"
#include "GuideWindow.h"

#include "project/FileCommands.h"

#include <QFile>

QString Form1::GuideFile() const {
    return guideFile_ ? *guideFile_ : FindGuideFile();
}

void Form1::OpenGuide() {
    if (guideWindow_) {
        guideWindow_->raise();
        guideWindow_->activateWindow();
        return;
    }
    const QString path = GuideFile();
    QFile file(path);
    // An empty path is tested first, so nothing unnamed is opened; an unreadable file gets the
    // same warning.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        messages_.ShowWarning(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Руководство не открылось: файл guide.html не найден среди файлов "
                           "программы. Установите программу заново (cmake --install) или "
                           "запустите её из папки сборки."));
        return;
    }
    guideWindow_ = new GuideWindow(QString::fromUtf8(file.readAll()), this);
    guideWindow_->show();
}
