#include "Form1.h"
#include "SoedTochk.h"
#include "frmAbout.h"
#include "frmOptions.h"

#include <QAction>

void Form1::FileMenuOpened() {
    // Also during animation, where it makes Save available again.
    actSave_->setEnabled(true);
    actSave_->setText(QStringLiteral("СохранитьПроект"));
}

void Form1::EditMenuOpened() {
    const bool enabled = EditMenuItemsEnabled(scene_);
    actPointMode_->setEnabled(enabled);
    actLinkMode_->setEnabled(enabled);
    UpdateUndoItems();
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
        TogglePause();
    } else if (key == "Step") {
        StepOnce();
    }
}

void Form1::ApplyModeMarks() {
    actPointMode_->setChecked(marks_.pointItemChecked);
    actLinkMode_->setChecked(marks_.linkItemChecked);
    actPolygonMode_->setChecked(marks_.polygonItemChecked);
    actSelection_->setChecked(marks_.selectionItemChecked);
    ToolbarButton(5)->setChecked(marks_.button5Pressed);
    ToolbarButton(6)->setChecked(marks_.button6Pressed);
}

void Form1::PointModeChosen() {
    ChoosePointMode(scene_, marks_);
    ApplyModeMarks();
}

void Form1::LinkModeChosen() {
    ChooseLinkMode(scene_, marks_);
    ApplyModeMarks();
}

void Form1::SelectionChosen() {
    ChooseSelection(marks_);
    ApplyModeMarks();
}

void Form1::PolygonModeToggled() {
    TogglePolygonMode(scene_, marks_);
    ApplyModeMarks();
}

void Form1::PolygonDeleted() {
    DeletePolygon(scene_, marks_);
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
    Edit([&] { outcome = SoedinTochkiVRadiuse(scene_, radius); });
    if (outcome != ConnectOutcome::Connected) {
        // The links are kept as they were; say why nothing happened.
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QStringLiteral("Точки не соединены: %1. Связи остались прежними.")
                                  .arg(QString::fromStdString(ConnectFailureReason(outcome))));
    }
}

// The dialogs disable (the about box also hides) this window while they are open and bring it
// back when they close; the timer keeps running meanwhile.
void Form1::OpenOptionsDialog() {
    (new frmOptions(
         this, scene_.display,
         [this](const DisplaySettings& settings) {
             scene_.display = settings;
             if (AnimationPaused())
                 Redraw();
         },
         separator_))
        ->show();
}

void Form1::OpenAboutDialog() {
    (new frmAbout(this, registry_, launcher_, messages_))->show();
}
