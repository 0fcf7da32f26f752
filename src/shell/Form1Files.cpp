#include "Form1.h"
#include "ParameterPanel.h"

#include <QAction>

namespace {

std::string PathOf(const std::optional<QString>& chosen) {
    return chosen ? chosen->toStdString() : std::string();
}

} // namespace

void Form1::ShowCommandMessage(const std::string& message) {
    if (!message.empty())
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QString::fromStdString(message));
}

// Each command is one undoable step; one that leaves nothing unsaved also clears the mark of
// unsaved changes, and the recovery file goes.
void Form1::NewClicked() {
    Edit([this] {
        const std::string caption = NewCommand(scene_, currentFile_);
        PolygonDeleted();
        setWindowTitle(QString::fromStdString(caption));
    });
    DesignSaved();
}

void Form1::LoadClicked() {
    LoadFile(PathOf(fileChooser_.ChooseFileToOpen(this)));
}

void Form1::OpenFile(const QString& path) {
    LoadFile(path.toStdString());
}

void Form1::LoadFile(const std::string& chosen) {
    bool loaded = false;
    Edit([&] {
        const FileCommandResult result = LoadCommand(scene_, currentFile_, chosen);
        if (!result.done) {
            // Cancelled or refused: the scene, the rate and the current file are as they were.
            ShowCommandMessage(result.message);
            return;
        }
        panel_->ShowMuscleRate(scene_.design.MuscleRate);
        PolygonDeleted();
        if (!result.caption.empty())
            setWindowTitle(QString::fromStdString(result.caption));
        loaded = true;
    });
    if (loaded)
        DesignSaved();
}

void Form1::SaveClicked() {
    // Without a current file Save asks for one, as Save As does: a Save that saved nothing
    // must not look as if it had.
    if (!currentFile_.isSet()) {
        SaveAsClicked();
        return;
    }
    bool saved = false;
    Edit([&] {
        const FileCommandResult result = SaveCommand(scene_, currentFile_);
        if (!result.done) {
            ShowCommandMessage(result.message);
            return;
        }
        PolygonDeleted();
        saved = true;
    });
    if (saved)
        DesignSaved();
}

void Form1::SaveAsClicked() {
    const std::string chosen = PathOf(fileChooser_.ChooseFileToSave(this));
    bool saved = false;
    Edit([&] {
        const FileCommandResult result = SaveAsCommand(scene_, currentFile_, chosen);
        if (!result.done) {
            ShowCommandMessage(result.message);
            return;
        }
        PolygonDeleted();
        if (!result.caption.empty())
            setWindowTitle(QString::fromStdString(result.caption));
        saved = true;
    });
    if (saved)
        DesignSaved();
}
