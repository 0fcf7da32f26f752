// Qt's own texts in Russian in a locale that is not Russian: the buttons and labels of the
// project file dialogs and of the recovery question, shown by the real desktop services.

#include "form1_support.h"
#include "modal_driver.h"

#include "project/Recovery.h"
#include "scene/SceneBuilders.h"
#include "shell/QtRussianTexts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>

namespace {

// The texts of a dialog's buttons as the user reads them, without the mnemonic marks.
QStringList ButtonTexts(QDialogButtonBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

// Reads the file dialog's buttons and field labels and cancels it.
ModalDriver::Step ReadFileDialog(QStringList& buttons, QStringList& labels) {
    return [&buttons, &labels](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QVERIFY(box);
        buttons = ButtonTexts(box);
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            labels << dialog->findChild<QLabel*>(name)->text().remove(QLatin1Char('&'));
        dialog->reject();
    };
}

} // namespace

class QtRussianTextsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(QLocale::system().language() != QLocale::Russian);
        QVERIFY(InstallQtRussianTexts(*QCoreApplication::instance()));
    }

    void theFileDialogsSpeakRussian() {
        const struct {
            const char* name;
            std::optional<QString> (FileChooser::*choose)(QWidget*);
            QStringList buttons;
        } dialogs[] = {
            {"open", &FileChooser::ChooseFileToOpen, {"Открыть", "Отмена"}},
            {"save", &FileChooser::ChooseFileToSave, {"Отмена", "Сохранить"}},
        };
        for (const auto& d : dialogs) {
            QStringList buttons;
            QStringList labels;
            ModalDriver driver({ReadFileDialog(buttons, labels)});
            QCOMPARE((DesktopFileChooser().*d.choose)(nullptr), std::nullopt);
            QVERIFY2(driver.done(), d.name);
            QCOMPARE(buttons, d.buttons);
            QCOMPARE(labels, QStringList({"Перейти к:", "Имя файла:", "Типы файлов:"}));
        }
    }

    void theRecoveryQuestionSpeaksRussian() {
        {
            // A run with another process id leaves its design behind.
            RecoverySession ended(RecoveryFolderFromEnvironment(), 999999);
            QVERIFY(ended.active());
            QVERIFY(ended.Write(WalkerScene()).ok());
        }
        FakeFileChooser files;
        FakeBeeper beeper;
        FakeRegistry registry;
        FakeLauncher launcher;
        Form1 window(files, DesktopMessageSink(), beeper, registry, launcher);
        QStringList buttons;
        ModalDriver driver({[&buttons](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->text(), QString("Восстановить несохранённый проект?"));
            buttons = ButtonTexts(box->findChild<QDialogButtonBox*>());
            box->button(QMessageBox::No)->click();
        }});
        window.OfferRecovery();
        QVERIFY(driver.done());
        QCOMPARE(buttons, QStringList({"Да", "Нет"}));
    }
};

FORM1_TEST_MAIN(QtRussianTextsTest)
#include "qt_russian_texts.moc"
