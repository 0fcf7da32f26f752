// The document without a window: which edits become undo steps, what undo brings back, what
// counts as unsaved, and the recovery file that follows unsaved changes.

#include "app/Document.h"

#include "edit/DesignHistory.h"
#include "project/ProjectFile.h"
#include "project/Recovery.h"
#include "scene/SceneBuilders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

// The session behind each document made here carries this number, while the ended run in the last
// test uses 999999. The two must differ, or the file left behind would pass for this run's own.
constexpr pid_t kThisRun = 4242;

// A document on the start-up block whose recovery file lies in `folder` (none: no file).
std::unique_ptr<Document> MakeDocument(const QTemporaryDir* folder) {
    // The session is moved into the document, which owns it from then on. With a null `folder` the
    // session is null, and then RecoveryFile() is empty and OrphanedRecoveryFile() finds nothing.
    auto session = folder ? std::make_unique<RecoverySession>(
                                std::filesystem::path(folder->path().toStdString()), kThisRun)
                          : nullptr;
    auto document = std::make_unique<Document>(std::move(session));
    // The scene is put in directly and not through Edit, so the block is the starting state:
    // nothing to undo and nothing unsaved.
    document->scene() = DefaultScene();
    return document;
}

// Gives -1 for a file that cannot be loaded, so that a missing or damaged file is not mistaken for
// an empty design, which gives 0.
int PointsIn(const std::filesystem::path& file) {
    const LoadResult loaded = LoadProjectFile(file.string());
    return loaded.ok() ? static_cast<int>(loaded.design.Points.count()) : -1;
}

} // namespace

// Each test makes its own Document, so none depends on what an earlier one left. Point counts
// start from the block's 18 points, where LastPoint() is the last index, 17, and an empty design
// gives -1.
class DocumentTest : public QObject {
    Q_OBJECT

  private slots:
    void anEditIsOneStepOnlyWhenItChangesSomething() {
        auto doc = MakeDocument(nullptr);
        QSignalSpy history(doc.get(), &Document::historyChanged);
        // An edit whose body touches nothing must leave no trace: no signal, no step, no unsaved
        // mark.
        doc->Edit([] {});
        QCOMPARE(history.count(), 0);
        QVERIFY(!doc->CanUndo());
        QVERIFY(!doc->HasUnsavedChanges());

        // Nested edits make one step.
        doc->Edit([&] {
            // The inner Edit runs inside the outer one. Both points arrive (17 + 2 = 19) with one
            // historyChanged, and the single Undo below takes both away, back to 17.
            AddPoint(doc->scene(), 60.5f, 60.5f);
            doc->Edit([&] { AddPoint(doc->scene(), 70.5f, 70.5f); });
        });
        QCOMPARE(history.count(), 1);
        QCOMPARE(doc->scene().design.LastPoint(), 19);
        QVERIFY(doc->HasUnsavedChanges());

        // Connected after the edit, so it counts only what Undo and Redo bring back. The refused
        // second Undo and second Redo emit nothing: `restored` ends at 2, and `history` at 1 + 1 +
        // 1 = 3.
        QSignalSpy restored(doc.get(), &Document::restored);
        QVERIFY(doc->Undo());
        QCOMPARE(doc->scene().design.LastPoint(), 17);
        QVERIFY(!doc->CanUndo());
        QVERIFY(!doc->Undo());
        QVERIFY(doc->Redo());
        QCOMPARE(doc->scene().design.LastPoint(), 19);
        QVERIFY(!doc->Redo());
        QCOMPARE(restored.count(), 2);
        QCOMPARE(history.count(), 3);
    }

    void undoBringsBackTheFileAndTheCaption() {
        QTemporaryDir dir;
        auto doc = MakeDocument(nullptr);
        QCOMPARE(doc->caption(), QStringLiteral("Брусвит"));
        QSignalSpy captions(doc.get(), &Document::captionChanged);
        // New runs inside Edit, so the caption and the emptied design belong to one step and come
        // back together.
        doc->Edit([&] { doc->New(); });
        QCOMPARE(doc->caption(), QStringLiteral("Новый.sv2 - Брусвит"));
        QCOMPARE(doc->scene().design.LastPoint(), -1);

        // A save changes no design but the file and the caption: a step all the same.
        const std::string path = dir.filePath("mine.sv2").toStdString();
        // A failing QVERIFY returns from the lambda only, so the test function would run on and
        // the checks below would still be made.
        doc->Edit([&] { QVERIFY(doc->SaveAs(path).done); });
        // Called once the edit has ended, so the saved state is the one that holds the new file.
        // Going back to exactly that state by Redo makes the document count as saved again, as the
        // end of this test checks.
        doc->MarkSaved();
        QCOMPARE(doc->caption(), QStringLiteral("mine.sv2 - Брусвит"));
        QCOMPARE(doc->currentFile().path(), path);
        QVERIFY(doc->CanUndo());

        QVERIFY(doc->Undo());
        QCOMPARE(doc->caption(), QStringLiteral("Новый.sv2 - Брусвит"));
        QVERIFY(!doc->currentFile().isSet());
        QVERIFY(doc->HasUnsavedChanges()); // the saved state is the one undone
        QCOMPARE(captions.last().at(0).toString(), QStringLiteral("Новый.sv2 - Брусвит"));
        QVERIFY(doc->Undo());
        QCOMPARE(doc->caption(), QStringLiteral("Брусвит"));
        QCOMPARE(doc->scene().design.LastPoint(), 17);
        // The first Redo repeats New and the second repeats the save, which brings back the file
        // as well as the design.
        QVERIFY(doc->Redo());
        QVERIFY(doc->Redo());
        QCOMPARE(doc->currentFile().path(), path);
        QVERIFY(!doc->HasUnsavedChanges());
    }

    void aLoadInstallsTheFileAndARefusedOneChangesNothing() {
        QTemporaryDir dir;
        const std::string walker = dir.filePath("walker.sv2").toStdString();
        // The walker has five points, so a LastPoint() of 4 shows that its file was installed in
        // place of the block.
        QVERIFY(SaveProjectFile(walker, WalkerScene()).ok());
        auto doc = MakeDocument(nullptr);

        const std::string missing = dir.filePath("missing.sv2").toStdString();
        // Edit can skip its body, as it does while a file is being read. Value initialisation
        // keeps `done` false in that case instead of undetermined.
        FileCommandResult refused{};
        // The reading is finished before InstallLoaded is called. It gets the path along with the
        // result, and a failed result must come back with a reason and leave no step, although it
        // ran inside Edit.
        doc->Edit([&] { refused = doc->InstallLoaded(missing, LoadProjectFile(missing)); });
        QVERIFY(!refused.done);
        QVERIFY(refused.failure && !refused.failure->reason.empty());
        QVERIFY(!doc->CanUndo());
        QCOMPARE(doc->caption(), QStringLiteral("Брусвит"));

        FileCommandResult loaded{};
        doc->Edit([&] { loaded = doc->InstallLoaded(walker, LoadProjectFile(walker)); });
        QVERIFY(loaded.done);
        QCOMPARE(doc->scene().design.LastPoint(), 4);
        QCOMPARE(doc->caption(), QStringLiteral("walker.sv2 - Брусвит"));
        QCOMPARE(doc->currentFile().path(), walker);
        QVERIFY(doc->CanUndo());
    }

    void nothingChangesWhileAFileIsReadOrTheMechanismPlays() {
        auto doc = MakeDocument(nullptr);
        // Makes one step first. Without it Undo would refuse for lack of history, and the checks
        // below would prove nothing about reading or playing.
        doc->Edit([&] { AddPoint(doc->scene(), 60.5f, 60.5f); });
        doc->SetReading(true);
        bool ran = false;
        // While a file is read, Edit drops its body instead of delaying it: `ran` is still false
        // afterwards.
        doc->Edit([&] { ran = true; });
        QVERIFY(!ran);
        QVERIFY(!doc->Undo());
        doc->SetReading(false);

        // Clearing the flag stands in for Play, with no player involved. CanUndo() has to follow
        // the flag as it is at the moment of the call, since setting it back is enough to allow
        // Undo again.
        doc->scene().Editing = kFalse;
        QVERIFY(!doc->CanUndo());
        QVERIFY(!doc->Undo());
        QCOMPARE(doc->scene().design.LastPoint(), 18);
        doc->scene().Editing = kTrue;
        QVERIFY(doc->CanUndo());
    }

    void aChangeOutsideTheHistoryIsUnsavedButNoStep() {
        auto doc = MakeDocument(nullptr);
        // The value is changed past Edit, so the document has to be told by hand. That makes it
        // unsaved but gives Undo nothing to go back to.
        doc->scene().design.MuscleRate = 0.02f;
        doc->ChangedOutsideHistory();
        QVERIFY(doc->HasUnsavedChanges());
        QVERIFY(!doc->CanUndo());
        doc->MarkSaved();
        QVERIFY(!doc->HasUnsavedChanges());
    }

    void theRecoveryFileFollowsUnsavedChangesWithinTwoSeconds() {
        QTemporaryDir folder;
        auto doc = MakeDocument(&folder);
        // The path is known before anything is written, so the test can watch for the file to
        // appear.
        const std::filesystem::path file = doc->RecoveryFile();
        QCOMPARE(QString::fromStdString(file.parent_path().string()), folder.path());
        QVERIFY(!std::filesystem::exists(file));

        // Started before the edit, so the measured time covers the whole delay and cannot come out
        // too short.
        QElapsedTimer since;
        since.start();
        doc->Edit([&] { AddPoint(doc->scene(), 60.5f, 60.5f); });
        QVERIFY(!std::filesystem::exists(file)); // not at every change: within two seconds
        // This macro runs the event loop while it waits, which a timer needs in order to fire.
        // Nothing ran the loop between the edit and the check above, so no timer could have
        // written the file by then.
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(file), 5000);
        QVERIFY(since.elapsed() >= 1800); // a coarse timer may fire a little early
        QCOMPARE(PointsIn(file), 19);

        doc->MarkSaved();
        QVERIFY(!std::filesystem::exists(file));

        // At exit an unsaved design is kept at once, a saved one leaves no file.
        doc->Edit([&] { AddPoint(doc->scene(), 70.5f, 70.5f); });
        // Writes without waiting for the delay: no event loop runs between this call and the count
        // of 18 + 2 = 20 points.
        doc->KeepOrRemoveRecoveryFile();
        QCOMPARE(PointsIn(file), 20);
        doc->MarkSaved();
        doc->KeepOrRemoveRecoveryFile();
        QVERIFY(!std::filesystem::exists(file));
    }

    void aDesignAnEndedRunLeftIsFoundAndRecoveredUnsaved() {
        QTemporaryDir folder;
        std::filesystem::path left;
        {
            // The block ends the session before the document looks for files. The file has to
            // outlive its session, and `left` carries the path out of the block.
            RecoverySession ended(std::filesystem::path(folder.path().toStdString()), 999999);
            QVERIFY(ended.Write(WalkerScene()).ok());
            left = ended.recoveryFile();
        }
        auto doc = MakeDocument(&folder);
        QVERIFY(doc->OrphanedRecoveryFile() == left);

        const std::string path = folder.filePath("mine.sv2").toStdString();
        // Gives the document a file and a saved state first, so that the checks below show
        // recovery clearing both.
        doc->Edit([&] { QVERIFY(doc->SaveAs(path).done); });
        doc->MarkSaved();
        doc->Edit([&] { doc->InstallRecovered(LoadProjectFile(left.string()).design); });
        QCOMPARE(doc->scene().design.LastPoint(), 4);
        QVERIFY(!doc->currentFile().isSet());
        QVERIFY(doc->HasUnsavedChanges());

        auto without = MakeDocument(nullptr);
        QVERIFY(!without->OrphanedRecoveryFile());
        QVERIFY(without->RecoveryFile().empty());
    }
};

int main(int argc, char** argv) {
    // No widgets are used here, but the delayed recovery file needs an application object for its
    // events.
    QCoreApplication app(argc, argv);
    DocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_document.moc"
