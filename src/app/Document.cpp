/*
 * Holds the edited scene together with its undo history, file name, caption and recovery file. A
 * change made through Edit is recorded as a before and after pair; undo and redo put a recorded
 * design back along with its labels. These paths and ChangedOutsideHistory all end in
 * DesignChanged, which either treats the design as saved or sees that a recovery write is due.
 */
#include "Document.h"

#include "project/ProjectFile.h"
#include "project/Recovery.h"

#include <unistd.h>

namespace {

// The recovery file follows a change within this time, and is written at most this often.
constexpr int kRecoveryDelayMs = 2000;

} // namespace

Document::Document(QObject* parent) : Document(std::make_unique<RecoverySession>(), parent) {}

// The session may be null, which turns recovery off; every use of recovery_ tests the pointer
// first.
Document::Document(std::unique_ptr<RecoverySession> recovery, QObject* parent)
    : QObject(parent), caption_(QString::fromUtf8(kProgramCaption)),
      recovery_(std::move(recovery)) {
    recoveryTimer_.setSingleShot(true);
    QObject::connect(&recoveryTimer_, &QTimer::timeout, this, &Document::WriteRecoveryFile);
}

Document::~Document() = default;

DesignLabels Document::Labels() const {
    return {currentFile_.path(), caption_.toStdString()};
}

void Document::Edit(const std::function<void()>& change) {
    // A key shortcut may still reach a command while a file is being read.
    if (reading_)
        return;
    // A nested Edit runs inside the outer one, so a command built from several edits becomes one
    // history entry.
    if (editDepth_ > 0) {
        change();
        return;
    }
    const Design before = scene_.design;
    const DesignLabels beforeLabels = Labels();
    ++editDepth_;
    change();
    --editDepth_;
    // When Record reports nothing to keep, no signal goes out and the recovery timer is left
    // alone.
    if (!history_.Record(before, beforeLabels, scene_.design, Labels()))
        return;
    emit historyChanged();
    DesignChanged();
}

bool Document::Undo() {
    if (scene_.Editing != kTrue || reading_)
        return false;
    DesignLabels labels;
    if (!history_.Undo(scene_.design, labels))
        return false;
    Restored(labels);
    return true;
}

bool Document::Redo() {
    if (scene_.Editing != kTrue || reading_)
        return false;
    DesignLabels labels;
    if (!history_.Redo(scene_.design, labels))
        return false;
    Restored(labels);
    return true;
}

bool Document::CanUndo() const {
    return scene_.Editing == kTrue && history_.CanUndo();
}

bool Document::CanRedo() const {
    return scene_.Editing == kTrue && history_.CanRedo();
}

// Path and caption return with the design, so undoing an edit that switched files also brings back
// the earlier file name.
void Document::Restored(const DesignLabels& labels) {
    currentFile_.set(labels.filePath);
    SetCaption(QString::fromStdString(labels.caption));
    // The hover, the choice and an open chain may name records the restored design lacks.
    ResetAfterLoad(scene_);
    emit restored();
    emit historyChanged();
    DesignChanged();
}

void Document::SetCaption(const QString& caption) {
    caption_ = caption;
    emit captionChanged(caption_);
}

void Document::New() {
    SetCaption(QString::fromStdString(NewCommand(scene_, currentFile_)));
}

FileCommandResult Document::InstallLoaded(const std::string& chosen, LoadResult loaded) {
    FileCommandResult result = InstallLoadedFile(scene_, currentFile_, chosen, std::move(loaded));
    // A failed load, or one that gives no caption, leaves the shown caption as it was.
    if (result.done && !result.caption.empty())
        SetCaption(QString::fromStdString(result.caption));
    return result;
}

FileCommandResult Document::Save(const PanelSettings& settings) {
    return SaveCommand(scene_, currentFile_, settings);
}

FileCommandResult Document::SaveAs(const std::string& chosen, const PanelSettings& settings) {
    FileCommandResult result = SaveAsCommand(scene_, currentFile_, chosen, settings);
    if (result.done && !result.caption.empty())
        SetCaption(QString::fromStdString(result.caption));
    return result;
}

void Document::KeepAsExampleCopy() {
    // The title is read before forget() because the new caption is built from it.
    const std::string title = currentFile_.title();
    currentFile_.forget();
    SetCaption(QString::fromStdString(CaptionForFile(title + " (пример)")));
}

void Document::InstallRecovered(ProjectDesign design) {
    InstallDesign(scene_, std::move(design));
    ResetAfterLoad(scene_);
    currentFile_.forget();
}

bool Document::HasUnsavedChanges() const {
    // Undoing to the clean point does not clear a change made outside the history; MarkSaved does.
    return changedOutsideHistory_ || !history_.IsClean();
}

void Document::ChangedOutsideHistory() {
    changedOutsideHistory_ = true;
    DesignChanged();
}

void Document::DesignChanged() {
    // Undo or redo may land on the clean point again, and then the pending write and the recovery
    // file are both dropped.
    if (!HasUnsavedChanges()) {
        MarkSaved();
        return;
    }
    // A running timer is not restarted, so steady editing cannot put the write off: changes at 0,
    // 1.5 and 1.9 s share one write at about 2 s.
    if (!recoveryTimer_.isActive())
        recoveryTimer_.start(kRecoveryDelayMs);
}

// Save and SaveAs do not call this themselves.
void Document::MarkSaved() {
    history_.MarkClean();
    changedOutsideHistory_ = false;
    recoveryTimer_.stop();
    if (recovery_)
        recovery_->Remove();
}

std::filesystem::path Document::RecoveryFile() const {
    if (!recovery_ || !recovery_->active())
        return {};
    return recovery_->recoveryFile();
}

std::optional<std::filesystem::path> Document::OrphanedRecoveryFile() {
    offered_.reset();
    if (!recovery_ || !recovery_->active())
        return std::nullopt;
    // The claim stays in offered_ so that RemoveOfferedRecoveryFile acts on the very file returned
    // here; a new call drops the earlier claim first.
    offered_ = ClaimOrphanedRecoveryFile(recovery_->recoveryFile().parent_path(), ::getpid());
    if (!offered_)
        return std::nullopt;
    return offered_->file();
}

void Document::RemoveOfferedRecoveryFile() {
    if (offered_)
        offered_->Remove();
    offered_.reset();
}

std::string Document::RecoveryOffMessage() const {
    return recovery_ ? recovery_->message() : std::string();
}

void Document::WriteRecoveryFile() {
    // A recovery file that cannot be written costs nothing of the design itself; the user is
    // not interrupted for it.
    if (recovery_ && HasUnsavedChanges())
        recovery_->Write(scene_);
}

// Settles the recovery file at once instead of waiting for the timer, which is stopped so that no
// later write follows.
void Document::KeepOrRemoveRecoveryFile() {
    recoveryTimer_.stop();
    if (!recovery_)
        return;
    if (HasUnsavedChanges())
        recovery_->Write(scene_);
    else
        recovery_->Remove();
}
