#include "Form1.h"
#include "app/Document.h"
#include "widgets/ParameterPanel.h"

#include "project/FileCommands.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QLabel>

void Form1::UpdateUndoItems() {
    actUndo_->setEnabled(document_->CanUndo());
    actRedo_->setEnabled(document_->CanRedo());
}

void Form1::ShowRestored() {
    panel_->ShowMuscleRate(scene().design.MuscleRate);
    Draw();
}

bool Form1::HasUnsavedChanges() const {
    return document_->HasUnsavedChanges();
}

QString Form1::RecoveryFilePath() const {
    return QString::fromStdString(document_->RecoveryFile().string());
}

void Form1::OfferRecovery() {
    // Once, at the start, where the motion line will be: nothing is lost yet, but a crash would.
    if (const std::string off = document_->RecoveryOffMessage(); !off.empty())
        motionStatus_->setText(QString::fromStdString(off));
    const std::optional<std::filesystem::path> file = document_->OrphanedRecoveryFile();
    if (!file)
        return;
    if (!messages_.AskYesNo(this, QString::fromUtf8(kProgramCaption),
                            QStringLiteral("Восстановить несохранённый проект?"))) {
        document_->RemoveOfferedRecoveryFile();
        return;
    }
    LoadResult loaded = LoadProjectFile(file->string());
    if (!loaded) {
        ShowCommandMessage(loaded.failure);
        document_->RemoveOfferedRecoveryFile();
        return;
    }
    // Loaded as Load loads, but as a design no file holds yet: it stays unsaved, and this
    // run's own recovery file takes it over.
    document_->Edit([&] {
        document_->InstallRecovered(std::move(loaded.design));
        panel_->ShowMuscleRate(scene().design.MuscleRate);
        PolygonDeleted();
    });
    document_->RemoveOfferedRecoveryFile();
    document_->WriteRecoveryFile();
}
