/*
 * Shows HTML handed in by the caller in a text browser, and separately works out where that HTML
 * may lie on disk. The window opens no file itself: FindGuideFile walks GuideFileCandidates in
 * order and returns a path, and reading it is the caller's part.
 */
#include "GuideWindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

GuideWindow::GuideWindow(const QString& html, QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(QStringLiteral("Руководство"));
    // Closing also deletes the window, so a plain pointer kept to it is stale afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("GuideText"));
    text->setOpenExternalLinks(false);
    text->setHtml(html);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("GuideClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(720, 640);
}

QStringList GuideFileCandidates() {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("/guide.html");
    return {
        QDir::cleanPath(programDir + QStringLiteral("/") +
                        QStringLiteral(BRUSVIT_DATA_FROM_PROGRAM) + name),
        programDir + name,
        QStringLiteral(BRUSVIT_DATA_INSTALLED) + name,
        QStringLiteral(BRUSVIT_DATA_SOURCE) + name,
    };
}

QString FindGuideFile() {
    for (const QString& path : GuideFileCandidates()) {
        // A directory called guide.html does not count, so the search goes on to the next
        // candidate.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
