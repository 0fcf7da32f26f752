// The real desktop services of the window: the project file chooser and the message box,
// driven through their own modal dialogs.

#include "form1_support.h"
#include "modal_driver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

// Types a name into a file dialog, with the type `filter` chosen when one is given, and presses
// its accept button, as the user would.
ModalDriver::Step TypeFileName(const QString& name, const QString& filter = {}) {
    // The step runs later, when the dialog is up, so name and filter are captured by value. A
    // failed QVERIFY inside it returns from the lambda only; the test that queued the step goes on
    // to its own checks.
    return [name, filter](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // The open test and the save tests share this step, so both dialogs must offer exactly
        // these two types in this order.
        QCOMPARE(dialog->nameFilters(), QStringList({"*.sv2", "JSON (*.json)"}));
        if (!filter.isEmpty()) {
            // As a user picks it from the type box, which the dialog answers.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(types);
            const int index = types->findText(filter);
            types->setCurrentIndex(index);
            // Qt sends activated and textActivated for a user's choice only, not for
            // setCurrentIndex, so both are emitted by hand. Without them the box would show the
            // new type while the dialog never heard of it.
            emit types->activated(index);
            emit types->textActivated(filter);
        }
        // The object names belong to the dialog Qt draws itself. A dialog of the operating system
        // has no such child widgets, and the check below would fail.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        edit->setText(name);
        // QFileDialog makes accept protected, so it is called by name through the meta-object. The
        // call is direct, so a question about replacing a file can open while this step is still
        // running.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

ModalDriver::Step CancelFileDialog() {
    return [](QWidget* modal) {
        QVERIFY(qobject_cast<QFileDialog*>(modal));
        // The check above has already proved the type, so the static cast is enough to reach the
        // public reject of QDialog.
        static_cast<QDialog*>(modal)->reject();
    };
}

// Answers a question box with `button`.
ModalDriver::Step Answer(QMessageBox::StandardButton button) {
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // button() gives null when the box lacks that button, so this stops the step before the
        // click would dereference it.
        QVERIFY(box->button(button));
        box->button(button)->click();
    };
}

// Creates an empty file, which is enough for tests that depend only on its existence. The QFile
// destructor closes it.
void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the one
// it is named after.
class Form1DesktopPlatformTest : public QObject {
    Q_OBJECT

  private slots:
    void saveAddsTheExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        const QString json = QStringLiteral("JSON (*.json)");
        QTest::newRow("bare name") << "plan" << QString() << "plan.sv2";
        QTest::newRow("with the extension") << "plan.sv2" << QString() << "plan.sv2";
        // Only the two project extensions count as one: "plan.v1" keeps its ".v1" and gains
        // ".sv2", while "plan.json" stays as typed even with no type chosen.
        QTest::newRow("another extension") << "plan.v1" << QString() << "plan.v1.sv2";
        QTest::newRow("json typed") << "plan.json" << QString() << "plan.json";
        QTest::newRow("bare name, json chosen") << "plan" << json << "plan.json";
        QTest::newRow("another extension, json chosen") << "plan.v1" << json << "plan.v1.json";
    }
    void saveAddsTheExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        // The folder is new and empty, so no question about replacing can come up and one step is
        // the whole script.
        ModalDriver driver({TypeFileName(dir.filePath(typed), filter)});
        const std::optional<QString> path = DesktopFileChooser().ChooseFileToSave(nullptr);
        QVERIFY(driver.done());
        QCOMPARE(path, std::optional<QString>(dir.filePath(chosen)));
    }

    void saveAsksBeforeReplacing() {
        QTemporaryDir dir;
        Touch(dir.filePath("old.sv2"));
        {
            // The typed "old" does not exist but "old.sv2" does, so the question appears only if
            // the extension is added before the check for an existing file.
            ModalDriver driver({TypeFileName(dir.filePath("old")), Answer(QMessageBox::Yes)});
            QCOMPARE(DesktopFileChooser().ChooseFileToSave(nullptr),
                     std::optional<QString>(dir.filePath("old.sv2")));
            QVERIFY(driver.done());
        }
        {
            // "No" returns to the dialog, which the user then cancels.
            ModalDriver driver({TypeFileName(dir.filePath("old.sv2")), Answer(QMessageBox::No),
                                CancelFileDialog()});
            QCOMPARE(DesktopFileChooser().ChooseFileToSave(nullptr), std::nullopt);
            QVERIFY(driver.done());
        }
        {
            // A name with another extension becomes a project file, and is asked about too.
            Touch(dir.filePath("old.v1.sv2"));
            // Unlike the case before, no cancel step follows: after "No" the chooser must return
            // nothing without waiting for the file dialog again.
            ModalDriver driver({TypeFileName(dir.filePath("old.v1")), Answer(QMessageBox::No)});
            QCOMPARE(DesktopFileChooser().ChooseFileToSave(nullptr), std::nullopt);
            QVERIFY(driver.done());
        }
    }

    void openReturnsTheChosenFileOrNothing() {
        QTemporaryDir dir;
        Touch(dir.filePath("block.sv2"));
        {
            ModalDriver driver({TypeFileName(dir.filePath("block.sv2"))});
            QCOMPARE(DesktopFileChooser().ChooseFileToOpen(nullptr),
                     std::optional<QString>(dir.filePath("block.sv2")));
        }
        {
            ModalDriver driver({CancelFileDialog()});
            QCOMPARE(DesktopFileChooser().ChooseFileToOpen(nullptr), std::nullopt);
            QVERIFY(driver.done());
        }
    }

    void messageBoxShowsTheText() {
        // A message shows the information icon, a warning (a failure) the warning icon.
        using Show = void (MessageSink::*)(QWidget*, const QString&, const QString&);
        // Pairs each method with its icon through a member pointer, so one loop body tests both.
        const struct {
            Show show;
            QMessageBox::Icon icon;
        } kinds[] = {{&MessageSink::ShowMessage, QMessageBox::Information},
                     {&MessageSink::ShowWarning, QMessageBox::Warning}};
        for (const auto& kind : kinds) {
            QString shown;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            ModalDriver driver({[&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                // Title and text are joined around a bar, so swapping the two arguments would fail
                // the comparison as well.
                shown = box->windowTitle() + "|" + box->text();
                icon = box->icon();
                box->button(QMessageBox::Ok)->click();
            }});
            (DesktopMessageSink().*kind.show)(nullptr, "Брусвит", "Файл повреждён");
            QCOMPARE(shown, QString("Брусвит|Файл повреждён"));
            QCOMPARE(icon, kind.icon);
        }
        // Nothing can be checked about the sound; the call only has to return.
        DesktopBeeper().Beep();
    }
};

FORM1_TEST_MAIN(Form1DesktopPlatformTest)
#include "form1_desktop_platform.moc"
