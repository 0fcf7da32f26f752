/*
 * Implements file choosing, message boxes and the beep with Qt's own widgets. The three functions
 * at the end each hand out one shared object, built on the first call and kept until the program
 * ends. A chooser method blocks while its dialog runs and gives back the path, or nullopt when the
 * user cancels. Opening and saving a project record the folder of the chosen file, and the open
 * and export dialogs start there.
 */
#include "Platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString kProjectFilter = QStringLiteral("*.sv2");
const QString kProjectSuffix = QStringLiteral(".sv2");
// The JSON form is offered after the project files.
const QString kJsonFilter = QStringLiteral("JSON (*.json)");
const QString kJsonSuffix = QStringLiteral(".json");
// Must stay below the strings it copies, because these objects are initialised in order of
// definition. A dialog starts on the first entry, which the save dialog's initial suffix has to
// match.
const QStringList kProjectFilters = {kProjectFilter, kJsonFilter};

class QtFileChooser final : public FileChooser {
  public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Загрузить"), folder_);
        dialog.setNameFilters(kProjectFilters);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Limits the choice to one file that already exists, so the first selected file is the
        // whole answer.
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return Remember(dialog.selectedFiles().first());
    }

    std::optional<QString> ChooseFileToSave(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Сохранить Проект Как"), QString());
        dialog.setNameFilters(kProjectFilters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog appends the chosen type's suffix to a bare name before it asks about
        // replacing a file.
        dialog.setDefaultSuffix(kProjectSuffix.mid(1));
        // Keeps the suffix in step with the chosen type: with the JSON filter "plan" becomes
        // "plan.json", with the other "plan.sv2". mid(1) drops the dot.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             dialog.setDefaultSuffix(
                                 (filter == kJsonFilter ? kJsonSuffix : kProjectSuffix).mid(1));
                         });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString path = dialog.selectedFiles().first();
        const QString suffix =
            dialog.selectedNameFilter() == kJsonFilter ? kJsonSuffix : kProjectSuffix;
        // Either known suffix is kept in any letter case, even under the other filter: "plan.JSON"
        // stays as typed, while "plan.v1" becomes "plan.v1.sv2" or "plan.v1.json".
        if (!path.endsWith(kProjectSuffix, Qt::CaseInsensitive) &&
            !path.endsWith(kJsonSuffix, Qt::CaseInsensitive)) {
            // A name with another extension ("plan.v1") still becomes a file of the chosen
            // type; the dialog has not asked about that name, so ask here.
            path += suffix;
            // Tests the lengthened path, the one handed back. Any answer but Yes cancels the whole
            // save and leaves folder_ unchanged.
            if (QFileInfo::exists(path) &&
                QMessageBox::question(parent, dialog.windowTitle(),
                                      QStringLiteral("%1 уже существует.\nЗаменить его?")
                                          .arg(QFileInfo(path).fileName())) != QMessageBox::Yes)
                return std::nullopt;
        }
        return Remember(path);
    }

    // Starts in folder_ but does not update it, so exporting elsewhere leaves the next open
    // dialog's folder alone.
    std::optional<QString> ChooseAnimationToSave(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Экспорт анимации"), folder_,
                           QStringLiteral("Анимация GIF (*.gif)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("gif"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    // Treats folder_ as the animation export does: read, not changed.
    std::optional<QString> ChoosePageToSave(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Экспорт веб-страницы"), folder_,
                           QStringLiteral("Веб-страница (*.html)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("html"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

  private:
    // The next dialog opens in the folder of the last file chosen in this run.
    QString Remember(const QString& path) {
        // For "/a/b/plan.sv2" this keeps "/a/b".
        folder_ = QFileInfo(path).absolutePath();
        return path;
    }

    // Empty until a project file is first chosen; QFileDialog then picks the starting folder
    // itself.
    QString folder_;
};

class QtMessageSink final : public MessageSink {
  public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    }
    void ShowWarning(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
    }
    // Yes is the default button, so pressing Enter at once returns true; No or dismissing the box
    // returns false.
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override {
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }
};

class QtBeeper final : public Beeper {
  public:
    void Beep() override { QApplication::beep(); }
};

} // namespace

FileChooser& DesktopFileChooser() {
    // One chooser for all callers, so they share the remembered folder.
    static QtFileChooser chooser;
    return chooser;
}

MessageSink& DesktopMessageSink() {
    static QtMessageSink sink;
    return sink;
}

Beeper& DesktopBeeper() {
    static QtBeeper beeper;
    return beeper;
}
