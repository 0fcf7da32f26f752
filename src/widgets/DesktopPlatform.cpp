#include "Platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const QString kProjectFilter = QStringLiteral("*.sv2");
const QString kProjectSuffix = QStringLiteral(".sv2");

class QtFileChooser final : public FileChooser {
  public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Загрузить"), folder_, kProjectFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return Remember(dialog.selectedFiles().first());
    }

    std::optional<QString> ChooseFileToSave(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Сохранить Проект Как"), QString(),
                           kProjectFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog appends the suffix to a bare name before it asks about replacing a file.
        dialog.setDefaultSuffix(kProjectSuffix.mid(1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        QString path = dialog.selectedFiles().first();
        if (!path.endsWith(kProjectSuffix, Qt::CaseInsensitive)) {
            // A name with another extension ("plan.v1") still becomes a project file; the
            // dialog has not asked about that name, so ask here.
            path += kProjectSuffix;
            if (QFileInfo::exists(path) &&
                QMessageBox::question(parent, dialog.windowTitle(),
                                      QStringLiteral("%1 уже существует.\nЗаменить его?")
                                          .arg(QFileInfo(path).fileName())) != QMessageBox::Yes)
                return std::nullopt;
        }
        return Remember(path);
    }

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
        folder_ = QFileInfo(path).absolutePath();
        return path;
    }

    QString folder_;
};

class QtMessageSink final : public MessageSink {
  public:
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    }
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
