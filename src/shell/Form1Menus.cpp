#include "Form1.h"
#include "OptimizeDialog.h"
#include "SoedTochk.h"
#include "app/Document.h"
#include "app/Player.h"
#include "frmAbout.h"
#include "frmOptions.h"
#include "widgets/ParameterPanel.h"

#include "edit/ConnectWithinRadius.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

#include <vector>

namespace {

// The examples that come with the program, by file name, in the order the menu lists them.
// Any other project file in the folder follows them under its own name.
struct KnownExample {
    const char* stem;
    const char* title;
};
constexpr KnownExample kKnownExamples[] = {
    {"walker", "Шагающий механизм"},
    {"crawler", "Гусеница"},
    {"roller", "Колесо"},
    {"jumper", "Прыгун"},
    {"bridge", "Мост"},
};

struct ExampleFile {
    QString path;
    QString stem;
    QString title;
};

std::vector<ExampleFile> ListExamples(const QString& folder) {
    std::vector<ExampleFile> examples;
    if (folder.isEmpty())
        return examples;
    const QDir dir(folder);
    QStringList rest =
        dir.entryList({QStringLiteral("*.sv2")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const KnownExample& known : kKnownExamples) {
        const QString name = QString::fromUtf8(known.stem) + QStringLiteral(".sv2");
        if (rest.removeAll(name) > 0)
            examples.push_back({dir.filePath(name), QString::fromUtf8(known.stem),
                                QString::fromUtf8(known.title)});
    }
    for (const QString& name : rest) {
        const QString stem = QFileInfo(name).completeBaseName();
        examples.push_back({dir.filePath(name), stem, stem});
    }
    return examples;
}

// Where the examples are looked for, in order; the first folder that holds a project file is
// used. Installed, they lie in the data folder beside the program's own (found relative to the
// executable, so that a moved installation still finds them), or in a folder "examples" next
// to the executable; then the data folder the build was configured to install to; last the
// source tree the program was built from, which is what a program run from its build folder
// finds.
QStringList ExampleFolderCandidates() {
    const QString programDir = QCoreApplication::applicationDirPath();
    return {
        QDir::cleanPath(programDir + QStringLiteral("/") +
                        QStringLiteral(BRUSVIT_EXAMPLES_FROM_PROGRAM)),
        programDir + QStringLiteral("/examples"),
        QStringLiteral(BRUSVIT_EXAMPLES_INSTALLED),
        QStringLiteral(BRUSVIT_EXAMPLES_SOURCE),
    };
}

} // namespace

QString Form1::ExampleFolder() const {
    if (exampleFolder_)
        return *exampleFolder_;
    for (const QString& folder : ExampleFolderCandidates()) {
        if (!ListExamples(folder).empty())
            return folder;
    }
    return QString();
}

void Form1::FileMenuOpened() {
    // Also during animation, where it makes Save available again.
    actSave_->setEnabled(true);
    actSave_->setText(QStringLiteral("СохранитьПроект"));
    ShowExamples();
}

void Form1::ShowExamples() {
    if (!menuExamples_) {
        // Below the file items, above Экспорт анимации and Выход.
        QAction* exit = nullptr;
        for (QAction* item : menuFile_->actions()) {
            if (!exit && (item->objectName() == QStringLiteral("mnuExportAnimation") ||
                          item->objectName() == QStringLiteral("Выход")))
                exit = item;
        }
        menuExamples_ = new QMenu(QStringLiteral("Примеры"), menuFile_);
        // The menu and its item in Файл go by one name.
        menuExamples_->setObjectName(QStringLiteral("mnuExamples"));
        menuExamples_->menuAction()->setObjectName(QStringLiteral("mnuExamples"));
        menuFile_->insertMenu(exit, menuExamples_);
    }
    menuExamples_->clear();
    const std::vector<ExampleFile> examples = ListExamples(ExampleFolder());
    for (const ExampleFile& example : examples) {
        QAction* item = menuExamples_->addAction(example.title);
        item->setObjectName(QStringLiteral("mnuExample_") + example.stem);
        item->setData(example.path);
        // The example opens as a file chosen with Загрузить does, with the same undo step and
        // refusal message, but as a copy that no file holds.
        const std::string path = example.path.toStdString();
        QObject::connect(item, &QAction::triggered, this, [this, path] { LoadFile(path, true); });
    }
    // Loading is for the editor: during animation Загрузить is disabled, and so is this.
    menuExamples_->setEnabled(!examples.empty() && actLoad_->isEnabled());
}

void Form1::EditMenuOpened() {
    const bool enabled = EditMenuItemsEnabled(scene());
    actPointMode_->setEnabled(enabled);
    actLinkMode_->setEnabled(enabled);
    UpdateUndoItems();
    UpdateSelectionItems();
}

void Form1::ToolbarClicked(QAction* button) {
    const QString key = button->objectName();
    if (key == "New") {
        NewClicked();
    } else if (key == "Open") {
        LoadClicked();
    } else if (key == "Save") {
        SaveClicked();
    } else if (key == "NowVidelenie0") {
        // Clicking the pressed button has just released it; pressing it again keeps the mode.
        ToolbarButton(5)->setChecked(true);
        ToolbarButton(6)->setChecked(false);
        PointModeChosen();
    } else if (key == "NowVidelenie1") {
        ToolbarButton(6)->setChecked(true);
        ToolbarButton(5)->setChecked(false);
        LinkModeChosen();
    } else if (key == "SoedinVseTochk") {
        OpenConnectDialog();
        ToolbarButton(8)->setEnabled(false);
    } else if (key == "Pause") {
        player_->TogglePause();
    } else if (key == "Step") {
        player_->Step();
    } else if (key == "SelectTool") {
        SelectionToolChosen();
    }
}

void Form1::ApplyModeMarks() {
    actPointMode_->setChecked(marks_.pointItemChecked);
    actLinkMode_->setChecked(marks_.linkItemChecked);
    actPolygonMode_->setChecked(marks_.polygonItemChecked);
    actSelection_->setChecked(marks_.selectionItemChecked);
    ToolbarButton(5)->setChecked(marks_.button5Pressed);
    ToolbarButton(6)->setChecked(marks_.button6Pressed);
    const bool selectTool = scene().editor.EditMode == kSelectMode;
    actSelectTool_->setChecked(selectTool);
    ToolbarButton(12)->setChecked(selectTool);
}

void Form1::PointModeChosen() {
    ChoosePointMode(scene(), marks_);
    ApplyModeMarks();
}

void Form1::LinkModeChosen() {
    ChooseLinkMode(scene(), marks_);
    ApplyModeMarks();
}

void Form1::SelectionChosen() {
    ChooseSelection(marks_);
    ApplyModeMarks();
}

void Form1::PolygonModeToggled() {
    TogglePolygonMode(scene(), marks_);
    ApplyModeMarks();
    // The editor draws the polygon in polygon mode only: it shows or goes at once.
    Redraw();
}

void Form1::PolygonDeleted() {
    DeletePolygon(scene(), marks_);
    ApplyModeMarks();
    // The picture shows the polygon gone at once, not at the next move over a point.
    Redraw();
}

void Form1::OpenConnectDialog() {
    // The dialog's OK connects and gives the toolbar's connect button back.
    auto* dialog = new SoedTochk(this, [this](float radius) {
        ConnectWithinRadius(radius);
        ToolbarButton(8)->setEnabled(true);
        Redraw();
    });
    dialog->show();
}

void Form1::ConnectWithinRadius(float radius) {
    ConnectOutcome outcome = ConnectOutcome::Connected;
    document_->Edit([&] { outcome = SoedinTochkiVRadiuse(scene(), radius); });
    if (outcome != ConnectOutcome::Connected) {
        // The links are kept as they were; say why nothing happened.
        messages_.ShowWarning(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Точки не соединены: %1. Связи остались прежними.")
                                  .arg(QString::fromStdString(ConnectFailureReason(outcome))));
    }
}

// The dialogs disable (the about box also hides) this window while they are open and bring it
// back when they close; the timer keeps running meanwhile.
void Form1::OpenOptionsDialog() {
    (new frmOptions(
         this, scene().display,
         [this](const DisplaySettings& settings) {
             scene().display = settings;
             if (AnimationPaused())
                 Redraw();
         },
         separator_))
        ->show();
}

void Form1::OpenOptimizeDialog() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    if (optimizeDialog_) {
        optimizeDialog_->raise();
        optimizeDialog_->activateWindow();
        return;
    }
    if (MuscleLinks(scene().design).empty()) {
        messages_.ShowMessage(
            this, QString::fromUtf8(kProgramCaption),
            QStringLiteral("Подбор мышц настраивает фазы и смещения мышц, а в проекте нет ни "
                           "одной мышцы. Выберите соединение в режиме редактирования соединений "
                           "и щёлкните по панели мышц справа, чтобы сделать его мышцей."));
        return;
    }
    // The search plays a copy with the bars' settings, as Play would; the window stays
    // responsive but takes no input until the dialog closes, so the design it times stays the
    // one Применить writes into.
    auto* dialog = new OptimizeDialog(
        scene(), panel_->SubStepSetting(), panel_->StiffnessText(), track_,
        [this](const TimingChoice& choice) { ApplyTiming(choice); }, this);
    dialog->setWindowModality(Qt::WindowModal);
    // What the search kept stays on offer to a race after the dialog has gone.
    QObject::connect(dialog, &QDialog::finished, this, [this, dialog] {
        for (OptimizeDialog::KeptDesign& kept : dialog->KeptDesigns())
            keptForRace_.push_back({QStringLiteral("Подбор мышц, поколение %1 (%2)")
                                        .arg(kept.generation)
                                        .arg(QLocale().toString(kept.score, 'f', 2)),
                                    std::move(kept.design)});
    });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    optimizeDialog_ = dialog;
    dialog->show();
}

void Form1::ApplyTiming(const TimingChoice& choice) {
    if (scene().Editing != kTrue || document_->IsReading() ||
        MuscleLinks(scene().design) != choice.muscles)
        return;
    Design& design = scene().design;
    document_->Edit([&] { ApplyVariables(design, choice.muscles, choice.rateToo, choice.best); });
    panel_->ShowMuscleRate(design.MuscleRate);
    Draw();
}

void Form1::OpenRaceDialog() {
    if (scene().Editing != kTrue || document_->IsReading())
        return;
    std::vector<RaceEntry> offered;
    offered.push_back({QStringLiteral("Текущий проект"), scene(), true});
    for (const KeptForRace& kept : keptForRace_) {
        offered.push_back({kept.name, scene(), false});
        offered.back().scene.design = kept.design;
    }
    // The race plays copies, so the window, which takes no input meanwhile, stays as it is.
    auto* dialog = new RaceDialog(std::move(offered), scene(), panel_->SubStepSetting(),
                                  panel_->StiffnessText(), track_, fileChooser_, messages_, this);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
}

void Form1::OpenAboutDialog() {
    (new frmAbout(this, registry_, launcher_, messages_))->show();
}
