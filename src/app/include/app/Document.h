#pragma once

// The design the window edits, with what belongs to it: the scene, the current project file and
// the caption that names it, the undo history and the recovery file that keeps unsaved changes
// across a crash. No widgets: the window shows what the document holds and reacts to its
// signals; the file dialogs, the messages and the progress of a read stay with the window.

#include "edit/DesignHistory.h"
#include "project/FileCommands.h"
#include "scene/Scene.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RecoveryClaim;
class RecoverySession;

class Document : public QObject {
    Q_OBJECT

  public:
    // A document whose recovery file lies in the user's state folder, for this process.
    explicit Document(QObject* parent = nullptr);
    // A document with the given recovery session (none: no recovery file), for tests.
    Document(std::unique_ptr<RecoverySession> recovery, QObject* parent = nullptr);
    ~Document() override;

    Scene& scene() { return scene_; }
    const Scene& scene() const { return scene_; }
    const CurrentFile& currentFile() const { return currentFile_; }
    // The window's caption: the program's name, then the current file's.
    const QString& caption() const { return caption_; }

    // Runs `change` as one undoable step: when the design, the current file or the caption
    // differ afterwards, the history records the step. Nested calls make one step. Nothing
    // runs while a file is being read for the document.
    void Edit(const std::function<void()>& change);
    // Undo and redo work in the editor only, and not while a file is being read; false when
    // there was nothing to do.
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // The file commands' changes of the scene, the current file and the caption; the caller
    // runs each inside Edit, with whatever else the command changes, and marks the document
    // saved once it is done.
    void New();
    FileCommandResult InstallLoaded(const std::string& chosen, LoadResult loaded);
    // A JSON file holds the panel's `settings` too.
    FileCommandResult Save(const PanelSettings& settings = {});
    FileCommandResult SaveAs(const std::string& chosen, const PanelSettings& settings = {});
    // After InstallLoaded of an example: the design stays, but as a copy no file holds, so that
    // a save asks for a name and never writes into the examples the program brought. The
    // caption names the example it came from.
    void KeepAsExampleCopy();
    // A design recovered from an earlier run: in place of the current one, but held by no file
    // yet, so it stays unsaved.
    void InstallRecovered(ProjectDesign design);

    // While a file is read for the document, nothing may change it.
    void SetReading(bool reading) { reading_ = reading; }
    bool IsReading() const { return reading_; }

    // Whether the design has changes that no save holds.
    bool HasUnsavedChanges() const;
    // A change the history does not undo (the bars' rate and stiffness) that is unsaved all
    // the same.
    void ChangedOutsideHistory();
    // After a save, a load or New: nothing is unsaved, and the recovery file goes.
    void MarkSaved();

    // The file this run keeps its unsaved design in; empty when it keeps none.
    std::filesystem::path RecoveryFile() const;
    // The newest recovery file a run that ended without saving left behind; none when there is
    // none or this run keeps no recovery file. The file is claimed for this run, so that no run
    // started at the same moment offers it too, until RemoveOfferedRecoveryFile or the next call.
    std::optional<std::filesystem::path> OrphanedRecoveryFile();
    // Deletes the file OrphanedRecoveryFile gave, once declined or loaded.
    void RemoveOfferedRecoveryFile();
    // Why this run keeps no recovery file, in Russian; empty when it keeps one.
    std::string RecoveryOffMessage() const;
    // Writes the recovery file now when anything is unsaved.
    void WriteRecoveryFile();
    // At exit: keeps the unsaved design in the recovery file, or removes the file.
    void KeepOrRemoveRecoveryFile();

  signals:
    void captionChanged(const QString& caption);
    // Whether undo or redo is possible may have changed.
    void historyChanged();
    // Undo or redo put an earlier design, file and caption in place.
    void restored();

  private:
    DesignLabels Labels() const;
    // After the history put an earlier or later design in place: its file and caption too.
    void Restored(const DesignLabels& labels);
    void SetCaption(const QString& caption);
    // After every change of the design: the recovery file follows within two seconds.
    void DesignChanged();

    Scene scene_;
    CurrentFile currentFile_;
    QString caption_;
    DesignHistory history_;
    int editDepth_ = 0;
    bool reading_ = false;
    bool changedOutsideHistory_ = false;
    std::unique_ptr<RecoverySession> recovery_;
    std::unique_ptr<RecoveryClaim> offered_; // the ended run's file being offered
    QTimer recoveryTimer_;
};
