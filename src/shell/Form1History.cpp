#include "Form1.h"
#include "ParameterPanel.h"

#include "project/FileCommands.h"
#include "project/ProjectFile.h"
#include "project/Recovery.h"

#include <QAction>
#include <QTimer>

#include <unistd.h>

namespace {

// The recovery file follows a change within this time, and is written at most this often.
constexpr int kRecoveryDelayMs = 2000;

} // namespace

DesignSnapshot Form1::Snapshot() const {
    return {scene_.design, currentFile_.path(), windowTitle().toStdString()};
}

void Form1::Edit(const std::function<void()>& change) {
    // Nothing changes the design while a file is being read for it (a key shortcut may still
    // reach a command then).
    if (loading_)
        return;
    if (editDepth_ > 0) {
        change();
        return;
    }
    DesignSnapshot before = Snapshot();
    ++editDepth_;
    change();
    --editDepth_;
    DesignSnapshot after = Snapshot();
    if (SameSnapshot(before, after))
        return;
    history_.Record(std::move(before), std::move(after));
    UpdateUndoItems();
    DesignChanged();
}

void Form1::UndoClicked() {
    if (scene_.Editing != kTrue || loading_)
        return;
    if (const auto snapshot = history_.Undo())
        Restore(*snapshot);
}

void Form1::RedoClicked() {
    if (scene_.Editing != kTrue || loading_)
        return;
    if (const auto snapshot = history_.Redo())
        Restore(*snapshot);
}

void Form1::Restore(const DesignSnapshot& snapshot) {
    scene_.design = snapshot.design;
    currentFile_.set(snapshot.filePath);
    setWindowTitle(QString::fromStdString(snapshot.caption));
    // The hover, the choice and an open chain may name records the restored design lacks.
    ResetAfterLoad(scene_);
    panel_->ShowMuscleRate(scene_.design.MuscleRate);
    Draw();
    UpdateUndoItems();
    DesignChanged();
}

void Form1::UpdateUndoItems() {
    const bool editing = scene_.Editing == kTrue;
    actUndo_->setEnabled(editing && history_.CanUndo());
    actRedo_->setEnabled(editing && history_.CanRedo());
}

bool Form1::HasUnsavedChanges() const {
    return changedOutsideHistory_ || !history_.IsClean();
}

QString Form1::RecoveryFilePath() const {
    if (!recovery_ || !recovery_->active())
        return {};
    return QString::fromStdString(recovery_->recoveryFile().string());
}

void Form1::DesignChanged() {
    if (!HasUnsavedChanges()) {
        DesignSaved();
        return;
    }
    if (!recoveryTimer_->isActive())
        recoveryTimer_->start(kRecoveryDelayMs);
}

void Form1::DesignSaved() {
    history_.MarkClean();
    changedOutsideHistory_ = false;
    recoveryTimer_->stop();
    if (recovery_)
        recovery_->Remove();
}

void Form1::WriteRecoveryFile() {
    // A recovery file that cannot be written costs nothing of the design itself; the user is
    // not interrupted for it.
    if (recovery_ && HasUnsavedChanges())
        recovery_->Write(scene_);
}

void Form1::KeepOrRemoveRecoveryFile() {
    recoveryTimer_->stop();
    if (!recovery_)
        return;
    if (HasUnsavedChanges())
        recovery_->Write(scene_);
    else
        recovery_->Remove();
}

void Form1::OfferRecovery() {
    if (!recovery_ || !recovery_->active())
        return;
    const std::vector<std::filesystem::path> found =
        OrphanedRecoveryFiles(recovery_->recoveryFile().parent_path(), ::getpid());
    if (found.empty())
        return;
    const std::filesystem::path& file = found.front();
    if (!messages_.AskYesNo(this, QString::fromUtf8(kProgramCaption),
                            QStringLiteral("Восстановить несохранённый проект?"))) {
        RemoveRecoveryFile(file);
        return;
    }
    LoadResult loaded = LoadProjectFile(file.string());
    if (!loaded) {
        ShowCommandMessage(loaded.failure);
        RemoveRecoveryFile(file);
        return;
    }
    // Loaded as Load loads, but as a design no file holds yet: it stays unsaved, and this
    // run's own recovery file takes it over.
    Edit([&] {
        InstallDesign(scene_, std::move(loaded.design));
        ResetAfterLoad(scene_);
        currentFile_.forget();
        panel_->ShowMuscleRate(scene_.design.MuscleRate);
        PolygonDeleted();
    });
    RemoveRecoveryFile(file);
    WriteRecoveryFile();
}
