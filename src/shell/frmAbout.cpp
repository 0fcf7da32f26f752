/*
 * Shows the about box and starts the system information tool from it. The constructor lays out
 * every child widget at fixed twip positions, and paintEvent adds the separator that no widget
 * provides. A click on the second button runs StartSystemInformation, which asks the registry for
 * the program and passes the answer to the launcher; a failure at either step ends in one warning.
 * Closing goes through done, which gives the main window back first.
 */
#include "frmAbout.h"

#include "widgets/DesignedDialog.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QString kApplicationTitle = QStringLiteral("Брусвит");
constexpr int kIconPixels = 32;

// The parent owns the label, so callers may drop the returned pointer. Text wraps inside the given
// box, which does not grow with it.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QString VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(BRUSVIT_VERSION_MAJOR)
        .arg(BRUSVIT_VERSION_MINOR)
        .arg(BRUSVIT_VERSION_PATCH);
}

// The real path of the program file: its folder, "/", its name. A Windows build's file carries
// ".exe", which stays part of the name.
QString ProgramPathText() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString real = program.canonicalFilePath();
    // canonicalFilePath resolves symbolic links but returns an empty string when the file no
    // longer exists, for instance when it was removed while the program runs; the unresolved
    // absolute path then stands in.
    return real.isEmpty() ? program.absoluteFilePath() : real;
}

} // namespace

std::optional<QString> SystemInformationProgram(const RegistryReader& registry) {
    // Only the presence of the value counts here: its path is returned without a look at the disk,
    // and the second key is then not read.
    if (std::optional<QString> path = registry.ReadLocalMachineString(
            QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH")))
        return path;
    if (std::optional<QString> folder = registry.ReadLocalMachineString(
            QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
            QStringLiteral("MSINFO"))) {
        // A folder value of C:\Info gives C:\Info\MSINFO32.EXE. This path is put together here
        // rather than read, so it is returned only if it names an existing file.
        const QString program = *folder + QStringLiteral("\\MSINFO32.EXE");
        if (QFileInfo(program).isFile())
            return program;
    }
    return std::nullopt;
}

frmAbout::frmAbout(QWidget* mainWindow, const RegistryReader& registry, ProcessLauncher& launcher,
                   MessageSink& messages)
    : QDialog(nullptr, kDesignedDialogFlags),
      lock_(this, mainWindow, MainWindowLock::Mode::DisableAndHide), registry_(registry),
      launcher_(launcher), messages_(messages) {
    SetUpDesignedDialog(this, QStringLiteral("frmAbout"),
                        QStringLiteral("About ") + kApplicationTitle, 5595, 3495);

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QPixmap icon = QApplication::windowIcon().pixmap(kIconPixels, kIconPixels);
    picIcon->setPixmap(icon);
    // The picture box takes the size of its picture.
    const QRect iconBox = TwipsRect(180, 240, 540, 540);
    // The size is in device-independent pixels: a 64 x 64 pixmap with a pixel ratio of 2 takes 32
    // x 32. Without an application icon the pixmap is null and the label keeps the designed box.
    picIcon->setGeometry(QRect(
        iconBox.topLeft(), icon.isNull() ? iconBox.size() : icon.deviceIndependentSize().toSize()));

    AddLabel(this, "lblTitle",
             kApplicationTitle + QStringLiteral(" — от автора, с любовью к механизмам"),
             TwipsRect(1020, 240, 3885, 480));
    AddLabel(this, "lblVersion", VersionText(), TwipsRect(1020, 720, 3885, 225));
    AddLabel(
        this, "lblDescription",
        QStringLiteral("Программа, позволяющая конструировать механизмы и проверять их в "
                       "действии. И на последок программа умеет вызывать Системную информацию"),
        TwipsRect(1020, 1020, 3885, 825));
    AddLabel(this, "lblDescription2", ProgramPathText(), TwipsRect(1020, 1920, 4515, 570));
    AddLabel(this, "lblDisclaimer",
             QStringLiteral("Warning: не используйте данную программу в целях вычисления "
                            "прочности конструкций"),
             TwipsRect(255, 2640, 2430, 825));

    // OK is the default button (Enter) and Esc rejects the dialog: both close it.
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(4245, 2625, 1260, 345));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* cmdSysInfo = new QPushButton(QStringLiteral("Системная информация..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(TwipsRect(3240, 3075, 2265, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSystemInformation(); });
}

void frmAbout::done(int result) {
    // The main window is shown before this one hides, so that at no moment is no window shown.
    lock_.Release();
    // The base call hides the dialog and emits finished, so it has to follow the release.
    QDialog::done(result);
}

// The registry is read again at each click, so a tool installed while the dialog is open is found.
void frmAbout::StartSystemInformation() {
    const std::optional<QString> program = SystemInformationProgram(registry_);
    // The launcher is called only when a path was found; a missing path and a failed start both
    // fall through to the warning.
    if (program && launcher_.StartProgram(*program))
        return;
    messages_.ShowWarning(this, kApplicationTitle, QStringLiteral("System Information капут"));
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The etched separator: a white line of width 2 under a grey line on the same row.
    QPainter painter(this);
    // The order matters: the thinner grey line covers part of the white one and leaves a white
    // edge, while the reverse order would hide the grey. At y = 2520 the line runs between the
    // path label, which ends at 1920 + 570 = 2490, and the warning at 2640.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(TwipsLine(120, 2520, 5535, 2520));
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawLine(TwipsLine(120, 2520, 5550, 2520));
}
