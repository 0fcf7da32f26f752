#include "Form1.h"
#include "app/Document.h"
#include "project/DesignFile.h"
#include "widgets/ParameterPanel.h"

#include <QAction>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>

namespace {

std::string PathOf(const std::optional<QString>& chosen) {
    return chosen ? chosen->toStdString() : std::string();
}

} // namespace

void Form1::ShowCommandMessage(const std::optional<Failure>& failure) {
    if (failure && !failure->reason.empty())
        messages_.ShowWarning(this, QString::fromUtf8(kProgramCaption),
                              QString::fromStdString(failure->reason));
}

// Each command is one undoable step; one that leaves nothing unsaved also clears the mark of
// unsaved changes, and the recovery file goes.
void Form1::NewClicked() {
    document_->Edit([this] {
        document_->New();
        PolygonDeleted();
    });
    document_->MarkSaved();
}

void Form1::LoadClicked() {
    LoadFile(PathOf(fileChooser_.ChooseFileToOpen(this)));
}

void Form1::OpenFile(const QString& path) {
    LoadFile(path.toStdString());
}

std::optional<JsonLoadResult> Form1::ReadProjectInBackground(const std::string& path) {
    // The file is read on a worker thread while this one keeps the window painted; a read that
    // takes longer than the delay shows its progress and can be cancelled. The design is
    // untouched until the read is complete: the caller installs it.
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> cancelled{false};
    JsonLoadResult result;
    QThread* worker = QThread::create([&] {
        result = LoadDesignFile(path, [&](std::uint64_t bytesDone, std::uint64_t bytesTotal) {
            done = bytesDone;
            total = bytesTotal;
            return !cancelled.load();
        });
    });
    QProgressDialog progress(QStringLiteral("Загрузка проекта..."), QStringLiteral("Отмена"), 0,
                             1000, this);
    progress.setObjectName(QStringLiteral("LoadProgress"));
    progress.setWindowTitle(QString::fromUtf8(kProgramCaption));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(loadProgressDelayMs_);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancelled = true; });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::uint64_t all = total.load();
        progress.setValue(all == 0 ? 0 : static_cast<int>(done.load() * 1000 / all));
    });
    document_->SetReading(true);
    progress.setValue(0); // shows the dialog now when the delay is 0
    worker->start();
    poll.start(50);
    loop.exec();
    worker->wait();
    delete worker;
    document_->SetReading(false);
    // A cancel the read finished before is still a cancel: the user asked for nothing to change.
    if (cancelled)
        return std::nullopt;
    return result;
}

void Form1::LoadFile(const std::string& chosen, bool example) {
    if (!CurrentFile::NamesFile(chosen) || document_->IsReading())
        return; // the dialog was cancelled, or another file is being read
    std::optional<JsonLoadResult> read = ReadProjectInBackground(chosen);
    if (!read)
        return; // cancelled: nothing to say, nothing changed
    const bool json = read->json;
    const bool springModel = read->springModel;
    const std::vector<std::int32_t> polygon = std::move(read->Polygon);
    const PanelSettings settings = read->settings;
    bool loaded = false;
    document_->Edit([&] {
        const FileCommandResult result =
            document_->InstallLoaded(chosen, std::move(static_cast<LoadResult&>(*read)));
        if (!result.done) {
            // Cancelled or refused: the scene, the rate and the current file are as they were.
            ShowCommandMessage(result.failure);
            return;
        }
        if (example)
            document_->KeepAsExampleCopy();
        panel_->ShowMuscleRate(scene().design.MuscleRate);
        PolygonDeleted();
        // A JSON file brings its polygon and the panel's settings; a .sv2 file holds neither.
        if (json) {
            InstallPolygon(scene().design, polygon);
            panel_->ShowSettings(settings);
            if (settings.LinkStiffness)
                scene().design.LinkStiffness = *settings.LinkStiffness;
            Redraw();
        }
        loaded = true;
    });
    if (loaded && !example)
        document_->MarkSaved();
    if (loaded && springModel)
        messages_.ShowMessage(this, QString::fromUtf8(kProgramCaption),
                              QString::fromUtf8(kSpringModelNotice));
}

PanelSettings Form1::CurrentPanelSettings() {
    return {scene().settings.Friction, panel_->StiffnessText(), scene().settings.Gravity,
            panel_->SubStepSetting()};
}

void Form1::SaveClicked() {
    // Without a current file Save asks for one, as Save As does: a Save that saved nothing
    // must not look as if it had.
    if (!document_->currentFile().isSet()) {
        SaveAsClicked();
        return;
    }
    bool saved = false;
    document_->Edit([&] {
        const FileCommandResult result = document_->Save(CurrentPanelSettings());
        if (!result.done) {
            ShowCommandMessage(result.failure);
            return;
        }
        // A .sv2 file holds no polygon, so a save takes it away; a JSON file keeps it.
        if (!NamesJsonFile(document_->currentFile().path()))
            PolygonDeleted();
        saved = true;
    });
    if (saved)
        document_->MarkSaved();
}

void Form1::SaveAsClicked() {
    const std::string chosen = PathOf(fileChooser_.ChooseFileToSave(this));
    bool saved = false;
    document_->Edit([&] {
        const FileCommandResult result = document_->SaveAs(chosen, CurrentPanelSettings());
        if (!result.done) {
            ShowCommandMessage(result.failure);
            return;
        }
        if (!NamesJsonFile(chosen))
            PolygonDeleted();
        saved = true;
    });
    if (saved)
        document_->MarkSaved();
}
