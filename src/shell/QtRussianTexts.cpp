#include "QtRussianTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtRussianTexts(QCoreApplication& app) {
    // Debian's qt6-translations-l10n installs qtbase_ru.qm there; the name is given in full so
    // that the user's locale plays no part in which file is chosen.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
