#include "Form1.h"
#include "widgets/Icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // `brusvit --version` answers without a display, as package tools and scripts call it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("brusvit %d.%d.%d\n", BRUSVIT_VERSION_MAJOR, BRUSVIT_VERSION_MINOR,
                    BRUSVIT_VERSION_PATCH);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Брусвит"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(BRUSVIT_VERSION_MAJOR)
                                            .arg(BRUSVIT_VERSION_MINOR)
                                            .arg(BRUSVIT_VERSION_PATCH));
    QApplication::setWindowIcon(ProgramIcon());
    // The about dialog hides the main window while it is open; closing it must not look like
    // closing the last window. The program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own texts (standard buttons, file dialog) in Russian for a Russian user; the
    // program's texts are Russian anyway. Missing translations are no reason to stop.
    QTranslator qtTexts;
    if (QLocale::system().language() == QLocale::Russian &&
        qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    Form1 window;
    QObject::connect(&window, &Form1::closed, &app, &QCoreApplication::quit);
    window.show();
    window.OfferRecovery();
    // `brusvit FILE.sv2`, as a file manager starts it: the file opens right after start-up.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.OpenFile(arguments.at(1));
    return QApplication::exec();
}
