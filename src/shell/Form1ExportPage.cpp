// Файл → Экспорт веб-страницы: the design in the browser player's page built with the program,
// written as one HTML file through the atomic writer.

#include "Form1.h"
#include "app/Document.h"

#include "BuiltPlayerPage.h"
#include "project/PlayerPage.h"

#include <QFileInfo>

void Form1::ExportPage() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    const QString caption = QString::fromUtf8(kProgramCaption);
    if (BuiltPlayerPage().empty()) {
        messages_.ShowWarning(this, caption,
                              QStringLiteral("Веб-страницу нельзя записать: программа собрана без "
                                             "веб-проигрывателя (нужен emscripten)."));
        return;
    }
    const std::optional<QString> chosen = fileChooser_.ChoosePageToSave(this);
    if (!chosen || chosen->isEmpty())
        return;
    const std::string name = QFileInfo(*chosen).completeBaseName().toStdString() + ".sv2";
    const Outcome saved = SavePlayerPage(chosen->toStdString(), BuiltPlayerPage(), scene(),
                                         CurrentPanelSettings(), name);
    if (!saved)
        messages_.ShowWarning(this, caption, QString::fromStdString(saved.failure->reason));
}
