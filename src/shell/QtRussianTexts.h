#pragma once

// Qt's own texts (the standard buttons, the file dialog, the progress dialog's Cancel) in
// Russian, whatever the user's locale: the program's own texts are Russian in every locale, and
// a window that mixes them with English buttons reads as unfinished.

class QCoreApplication;

// Loads Qt's Russian translation from Qt's translations folder and installs it in `app`, which
// owns it. False when the translation is not there; the texts then stay Qt's English ones.
bool InstallQtRussianTexts(QCoreApplication& app);
