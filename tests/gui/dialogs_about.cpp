// The about box on the offscreen platform: its texts, the search for System Information through
// a registry layer, the message when it is not there, and the main window hidden while it is
// open and back, enabled, after every way of closing.

#include "shell/frmAbout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

// Stands in for the registry with a map that each test fills. Left empty, it acts like a system
// where neither place exists.
class FakeRegistry final : public RegistryReader {
  public:
    QMap<QString, QString> values; // "key|value name" -> string
    std::optional<QString> ReadLocalMachineString(const QString& key,
                                                  const QString& valueName) const override {
        // Key and value name are joined with '|', the same form as kToolKey and kLocationKey. A
        // name that is not in the map gives nothing, which differs from a value that is an empty
        // string.
        const auto found = values.find(key + QLatin1Char('|') + valueName);
        if (found == values.end())
            return std::nullopt;
        return *found;
    }
};

// Starts nothing. It notes the path before it answers, so an attempt that fails is in `started`
// too.
class FakeLauncher final : public ProcessLauncher {
  public:
    bool starts = true;
    QStringList started;
    bool StartProgram(const QString& programPath) override {
        started << programPath;
        return starts;
    }
};

// `warning` stands last and has a default, so ShowMessage can fill in three values and leave it
// false.
struct Message {
    QWidget* parent;
    QString caption;
    QString text;
    bool warning = false;
};

// Keeps the messages in order and returns at once, so a click that leads to a message does not
// block the test.
class FakeMessages final : public MessageSink {
  public:
    std::vector<Message> shown;
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override {
        shown.push_back({parent, caption, text});
    }
    void ShowWarning(QWidget* parent, const QString& caption, const QString& text) override {
        shown.push_back({parent, caption, text, true});
    }
    // Answers No and records nothing, so a question would not show up in `shown`.
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
};

// The place that names the program file itself. It is tried before the one below, which names only
// the folder.
const QString kToolKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location|MSINFO");

// Finds a child by its object name, so those names are part of what the dialog must keep. qFatal
// ends the program when there is none, so callers use the result without a null check.
template <typename T> T* Child(QWidget* dialog, const char* name) {
    T* child = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

QString LabelText(QWidget* dialog, const char* name) {
    return Child<QLabel>(dialog, name)->text();
}

// Sends a real mouse click through the button, so the connection behind it is tested along with
// the search.
void ClickSysInfo(QWidget* dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, "cmdSysInfo"), Qt::LeftButton);
}

// Closing only posts the deletion of a dialog that deletes itself, and no event loop runs here to
// carry it out. This sends those pending events for all objects at once.
void DeleteClosedDialogs() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test builds its own main window and fakes and hands them to the dialog by reference, so
// they must outlive it.
class AboutDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void showsNameVersionPathAndHidesTheMainWindow() {
        FakeRegistry registry;
        FakeLauncher launcher;
        FakeMessages messages;
        QWidget mainWindow;
        // Shown first, so that finding it hidden below is the dialog's doing.
        mainWindow.show();
        auto* dialog = new frmAbout(&mainWindow, registry, launcher, messages);
        dialog->show();

        QCOMPARE(dialog->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("About Брусвит"));
        QCOMPARE(dialog->size(), QSize(373, 233));
        // The flag joins the minimise and the maximise bit, so the check passes only when both are
        // absent.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!mainWindow.isEnabled());
        QVERIFY(!mainWindow.isVisible());
        // Disabling the main window must not disable the dialog with it, or nobody could close it.
        QVERIFY(dialog->isEnabled());

        QVERIFY(LabelText(dialog, "lblTitle").startsWith(QStringLiteral("Брусвит ")));
        // The expected text is built from the same macros as the program's version, so a new
        // version needs no change here.
        QCOMPARE(LabelText(dialog, "lblVersion"), QStringLiteral("Version %1.%2.%3")
                                                      .arg(BRUSVIT_VERSION_MAJOR)
                                                      .arg(BRUSVIT_VERSION_MINOR)
                                                      .arg(BRUSVIT_VERSION_PATCH));
        QCOMPARE(LabelText(dialog, "lblDescription"),
                 QStringLiteral("Программа, позволяющая конструировать механизмы и проверять их в "
                                "действии. И на последок программа умеет вызывать Системную "
                                "информацию"));
        QCOMPARE(LabelText(dialog, "lblDisclaimer"),
                 QStringLiteral("Warning: не используйте данную программу в целях вычисления "
                                "прочности конструкций"));
        // The real path of this very test program.
        const QString path = LabelText(dialog, "lblDescription2");
        QVERIFY(QFileInfo(path).isFile());
        // canonicalFilePath resolves symbolic links, so the label has to show the resolved path
        // even when the test is started through a link.
        QCOMPARE(path, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        QCOMPARE(Child<QLabel>(dialog, "picIcon")->geometry().topLeft(), QPoint(12, 16));

        auto* ok = Child<QPushButton>(dialog, "cmdOK");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // The Enter row of the closing test sends its key to the dialog and not to this button, so
        // being the default matters.
        QVERIFY(ok->isDefault());
        QCOMPARE(Child<QPushButton>(dialog, "cmdSysInfo")->text(),
                 QStringLiteral("Системная информация..."));
        // Deleted without being closed first: that too has to enable and show the main window
        // again.
        delete dialog;
        QVERIFY(mainWindow.isEnabled());
        QVERIFY(mainWindow.isVisible());
    }

    void withoutARegistryTheToolCannotBeStarted() {
        FakeLauncher launcher;
        FakeMessages messages;
        QWidget mainWindow;
        // Uses the real registry reader, so this test expects a system where it finds neither
        // place. Nothing is started then, and the user gets one warning.
        auto* dialog = new frmAbout(&mainWindow, SystemRegistry(), launcher, messages);
        dialog->show();
        ClickSysInfo(dialog);

        QVERIFY(launcher.started.isEmpty());
        QCOMPARE(messages.shown.size(), 1u);
        // The dialog is the message's parent and not the main window, which is hidden at this
        // point.
        QCOMPARE(messages.shown[0].parent, dialog);
        QCOMPARE(messages.shown[0].caption, QStringLiteral("Брусвит"));
        QCOMPARE(messages.shown[0].text, QStringLiteral("System Information капут"));
        QVERIFY(messages.shown[0].warning);
        // A failed search does not end the dialog: it stays open and the main window stays
        // disabled.
        QVERIFY(dialog->isVisible());
        QVERIFY(!mainWindow.isEnabled());
        delete dialog;
    }

    void startsTheToolTheRegistryNames() {
        // The second place names a folder; the tool is the file "MSINFO32.EXE" in it, joined
        // with a backslash, which on this system is a plain character of a file name.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // No folder of this name is made. Together with the next line it gives a single file
        // called "tools\MSINFO32.EXE" inside the temporary folder.
        const QString tools = folder.path() + QStringLiteral("/tools");
        const QString program = tools + QStringLiteral("\\MSINFO32.EXE");
        QFile file(program);
        // Opening for writing creates the file. It may stay empty, since the fake launcher never
        // runs it; it only has to exist, because the folder case looks for it before starting
        // anything.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString missingFolder = folder.path() + QStringLiteral("/missing");

        // `starts` is the launcher's answer, `started` the paths it must have been asked for, and
        // `message` whether a warning must follow.
        struct Case {
            const char* name;
            QMap<QString, QString> values;
            bool starts;
            QStringList started;
            bool message;
        };
        // The first place is used as it stands: its path does not exist here and is still handed
        // to the launcher. A folder is used only if the file is in it, so the missing one gives a
        // message and no attempt. A refused start gives both an attempt and a message.
        const std::vector<Case> cases = {
            {"tool path",
             {{kToolKey, QStringLiteral("C:\\tools\\msinfo32.exe")}},
             true,
             {QStringLiteral("C:\\tools\\msinfo32.exe")},
             false},
            {"tool path first",
             {{kToolKey, QStringLiteral("C:\\a.exe")}, {kLocationKey, tools}},
             true,
             {QStringLiteral("C:\\a.exe")},
             false},
            {"tool folder", {{kLocationKey, tools}}, true, {program}, false},
            {"tool folder without the file", {{kLocationKey, missingFolder}}, true, {}, true},
            {"tool does not start",
             {{kToolKey, QStringLiteral("C:\\a.exe")}},
             false,
             {QStringLiteral("C:\\a.exe")},
             true},
            {"nothing there", {}, true, {}, true},
        };
        // The fakes are new in every round, so no path or message carries over to the next case.
        for (const Case& c : cases) {
            FakeRegistry registry;
            registry.values = c.values;
            FakeLauncher launcher;
            launcher.starts = c.starts;
            FakeMessages messages;
            QWidget mainWindow;
            // Declared last, so it is destroyed first, while the window and the fakes it refers to
            // still exist.
            frmAbout dialog(&mainWindow, registry, launcher, messages);
            dialog.show();
            ClickSysInfo(&dialog);
            // QVERIFY2 prints the case's name on failure; the line number alone would not tell
            // which round it was.
            QVERIFY2(launcher.started == c.started, c.name);
            QVERIFY2(messages.shown.size() == (c.message ? 1u : 0u), c.name);
            QVERIFY2(dialog.isVisible(), c.name);
        }
    }

    void everyWayOfClosingBringsTheMainWindowBack_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("OK") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("close box") << 3;
    }
    void everyWayOfClosingBringsTheMainWindowBack() {
        QFETCH(int, way);
        FakeLauncher launcher;
        FakeMessages messages;
        QWidget mainWindow;
        mainWindow.show();
        // The pointer turns null when the dialog is deleted, which is how the end of this test
        // sees that it is gone. A plain pointer would be left dangling.
        QPointer<frmAbout> dialog = new frmAbout(&mainWindow, SystemRegistry(), launcher, messages);
        dialog->show();
        // Makes sure that the window really was hidden, or the check that it is back would prove
        // nothing.
        QVERIFY(!mainWindow.isVisible());
        if (way == 0)
            QTest::mouseClick(Child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (way == 2)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();

        // Checked before the pending deletion runs, so it is the closing itself that brings the
        // main window back and not the destructor.
        QVERIFY(!dialog->isVisible());
        QVERIFY(mainWindow.isEnabled());
        QVERIFY(mainWindow.isVisible());
        QVERIFY(messages.shown.empty());
        QVERIFY(launcher.started.isEmpty());
        // Only now is the dialog deleted; until here it was closed and hidden but could still be
        // read.
        DeleteClosedDialogs();
        QVERIFY(dialog.isNull());
    }

    void desktopLauncherStartsAProgramFileDirectly() {
        if (!QFileInfo(QStringLiteral("/bin/true")).isExecutable())
            QSKIP("no /bin/true here");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Only a /bin/touch that really ran would create this file, so its absence shows that
        // neither command text below was executed.
        const QString made = folder.filePath(QStringLiteral("made"));
        ProcessLauncher& launcher = DesktopProcessLauncher();
        QVERIFY(launcher.StartProgram(QStringLiteral("/bin/true")));
        // A missing file and an empty path both have to be reported as false, since the dialog
        // shows its warning on that answer.
        QVERIFY(!launcher.StartProgram(folder.filePath(QStringLiteral("missing.exe"))));
        QVERIFY(!launcher.StartProgram(QString()));
        // The whole text names one program file; no shell splits it into a command.
        QVERIFY(!launcher.StartProgram(QStringLiteral("/bin/touch ") + made));
        QVERIFY(!launcher.StartProgram(QStringLiteral("/bin/true; /bin/touch ") + made));
        // A process that was started after all would run on its own and need a moment to create
        // the file. Checking at once could miss it.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(made));
    }

    void drawsTheEtchedSeparator() {
        FakeLauncher launcher;
        FakeMessages messages;
        QWidget mainWindow;
        frmAbout dialog(&mainWindow, SystemRegistry(), launcher, messages);
        dialog.show();
        // Renders the dialog into an image, so single pixels can be read without a real screen.
        const QImage picture = dialog.grab().toImage();
        // A grey line at y 168 with white beside it, across the dialog.
        for (int x : {10, 200, 365}) {
            // The dialog is 373 wide, so 10 and 365 lie near its two ends and 200 near the middle:
            // a line that stops short fails.
            QCOMPARE(picture.pixelColor(x, 168), QColor(128, 128, 128));
            // The white edge may lie above or below the grey line; either side will do.
            QVERIFY(picture.pixelColor(x, 167) == Qt::white ||
                    picture.pixelColor(x, 169) == Qt::white);
        }
    }
};

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform while it is constructed. A value
    // already set is kept, so the tests can also run on a real desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AboutDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_about.moc"
