#include "failure_reason.h"
#include "project/FileCommands.h"
#include "project/ProjectFile.h"
#include "project_test_files.h"
#include "scene/Startup.h"

#include <gtest/gtest.h>

namespace {

// A scene in the middle of editing: hover, a chosen link and an open chain.
Scene BusyScene() {
    Scene scene;
    RunStartup(scene, {});
    scene.design.MuscleRate = 0.015f;
    // These indexes and the holding flag all differ from what ExpectResetState looks for, so a
    // field that a command forgets to reset shows up.
    scene.editor.SelectedLink = 4;
    scene.editor.HotPoint = 3;
    scene.editor.HotLink = 2;
    scene.editor.Holding = kTrue;
    scene.editor.HeldPoint = 3;
    return scene;
}

// HeldPoint is not compared, so its value after a reset is not pinned here.
void ExpectResetState(const Scene& scene) {
    EXPECT_EQ(scene.editor.SelectedLink, -1);
    EXPECT_EQ(scene.editor.HotPoint, -1);
    EXPECT_EQ(scene.editor.HotLink, -1);
    EXPECT_EQ(scene.editor.Holding, kFalse);
}

TEST(CurrentFileRules, EmptyTextAndBareExtensionMeanNoFile) {
    struct Case {
        const char* path;
        bool set;
        const char* title;
    };
    // A lone extension counts as no name at all, while a name without the extension is taken as it
    // is and gets none added in the title.
    const Case cases[] = {
        {"", false, ""},
        {".sv2", false, ""},
        {"/home/user/ходок.sv2", true, "ходок.sv2"},
        {"ходок", true, "ходок"},
    };
    for (const Case& c : cases) {
        const CurrentFile file(c.path);
        EXPECT_EQ(file.isSet(), c.set) << c.path;
        EXPECT_EQ(file.title(), c.title) << c.path;
    }
}

TEST(NewCommand, EmptiesTheSceneResetsTheEditorAndForgetsTheFile) {
    Scene scene = BusyScene();
    CurrentFile current("/somewhere/old.sv2");
    EXPECT_EQ(NewCommand(scene, current), "Новый.sv2 - Брусвит");
    EXPECT_EQ(scene.design.LastPoint(), -1);
    EXPECT_EQ(scene.design.LastLink(), -1);
    ExpectResetState(scene);
    EXPECT_EQ(scene.design.MuscleRate, 0.015f); // New keeps the rate and the panel
    EXPECT_FALSE(current.isSet());
    // An empty scene still saves its header: three slots of 8 bytes make 24.
    EXPECT_EQ(SerializeProject(scene).size(), 24u);
}

TEST(LoadCommand, InstallsAValidFileAndNamesItInTheCaption) {
    ScratchFolder folder;
    const std::string path = folder.file("пара.sv2");
    Scene saved;
    saved.design.Points.rebuild(1);
    saved.design.Points[0].X = 1.5f;
    saved.design.Points[1].X = 7.5f;
    saved.design.Links.rebuild(0);
    saved.design.Links[0].P1 = 1;
    saved.design.MuscleRate = -0.02f;
    ASSERT_TRUE(SaveProjectFile(path, saved).ok());

    Scene scene = BusyScene();
    CurrentFile current("/somewhere/old.sv2");
    const FileCommandResult result = LoadCommand(scene, current, path);
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(ReasonOf(result.failure).empty());
    EXPECT_EQ(result.caption, "пара.sv2 - Брусвит");
    EXPECT_EQ(current.path(), path);
    EXPECT_EQ(SerializeProject(scene), SerializeProject(saved)); // two points and one link
    EXPECT_EQ(scene.design.MuscleRate, -0.02f);
    EXPECT_EQ(scene.design.Points[1].Alive, kTrue);
    ExpectResetState(scene);
}

TEST(LoadCommand, ACancelledDialogOrARefusedFileChangesNothing) {
    ScratchFolder folder;
    WriteBytes(folder.file("bad.sv2"), FileOf({F(1), F(0), F(0)}));
    struct Case {
        std::string chosen;
        bool message;
    };
    const Case cases[] = {
        {"", false},
        {".sv2", false},
        {folder.file("bad.sv2"), true},
        {folder.file("missing.sv2"), true},
    };
    for (const Case& c : cases) {
        Scene scene = BusyScene();
        const Bytes before = SerializeProject(scene);
        CurrentFile current("/somewhere/old.sv2");
        const FileCommandResult result = LoadCommand(scene, current, c.chosen);
        EXPECT_FALSE(result.done) << c.chosen;
        EXPECT_TRUE(result.caption.empty()) << c.chosen;
        EXPECT_EQ(ReasonOf(result.failure).empty(), !c.message)
            << c.chosen << ": " << ReasonOf(result.failure);
        EXPECT_EQ(SerializeProject(scene), before) << c.chosen;
        EXPECT_EQ(scene.editor.SelectedLink, 4) << c.chosen;
        EXPECT_EQ(scene.editor.Holding, kTrue) << c.chosen;
        EXPECT_EQ(current.path(), "/somewhere/old.sv2") << c.chosen;
    }
}

TEST(SaveCommands, SaveAsChoosesTheFileThatSaveThenWrites) {
    ScratchFolder folder;
    const std::string path = folder.file("ходок.sv2");
    Scene scene = BusyScene();
    CurrentFile current;

    EXPECT_FALSE(SaveCommand(scene, current).done); // no current file: nothing, silently
    EXPECT_TRUE(ReasonOf(SaveCommand(scene, current).failure).empty());

    FileCommandResult result = SaveAsCommand(scene, current, path);
    ASSERT_TRUE(result.done) << ReasonOf(result.failure);
    EXPECT_EQ(result.caption, "ходок.sv2 - Брусвит");
    EXPECT_EQ(current.path(), path);
    EXPECT_EQ(ReadBytes(path), SerializeProject(scene));

    scene.design.Points[0].X = 99.5f;
    result = SaveCommand(scene, current);
    EXPECT_TRUE(result.done) << ReasonOf(result.failure);
    EXPECT_TRUE(result.caption.empty()); // Save keeps the caption
    EXPECT_EQ(ReadBytes(path), SerializeProject(scene));

    NewCommand(scene, current);
    EXPECT_FALSE(SaveCommand(scene, current).done);
    EXPECT_EQ(ReadBytes(path).size(), 7656u); // untouched after New
}

TEST(SaveCommands, CancelOrFailureKeepsTheCurrentFile) {
    ScratchFolder folder;
    const Scene scene = BusyScene();
    for (const std::string chosen : {"", ".sv2", "/no/such/folder/x.sv2"}) {
        CurrentFile current(folder.file("kept.sv2"));
        const FileCommandResult result = SaveAsCommand(scene, current, chosen);
        EXPECT_FALSE(result.done) << chosen;
        EXPECT_TRUE(result.caption.empty()) << chosen;
        EXPECT_EQ(ReasonOf(result.failure).empty(), chosen.size() <= 4) << chosen;
        EXPECT_EQ(current.path(), folder.file("kept.sv2")) << chosen;
    }
    const FileCommandResult failed = SaveCommand(scene, CurrentFile("/no/such/folder/x.sv2"));
    EXPECT_FALSE(failed.done);
    EXPECT_NE(ReasonOf(failed.failure).find("«/no/such/folder/x.sv2»"), std::string::npos);
}

} // namespace
