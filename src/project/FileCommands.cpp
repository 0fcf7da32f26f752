/*
 * Carries out the new, load, save and save-as commands on a scene and the path of its current
 * file. A load reads the whole file before it touches the scene, and the path changes only after
 * the read or write has succeeded, so a failed load keeps the old design and name. An empty result
 * without a failure means that there was no usable name and nothing was done.
 */
#include "FileCommands.h"

#include "DesignFile.h"
#include "ProjectFile.h"

#include <utility>

CurrentFile::CurrentFile(std::string path) {
    set(std::move(path));
}

// A bare ".sv2" is an extension with no name before it, so it counts as no choice, like an empty
// path.
bool CurrentFile::NamesFile(std::string_view path) {
    return !path.empty() && path != ".sv2";
}

void CurrentFile::set(std::string path) {
    path_ = NamesFile(path) ? std::move(path) : std::string();
}

std::string CurrentFile::title() const {
    return ProjectFileTitle(path_);
}

void NewProject(Scene& scene) {
    // An upper index of -1 stands for an empty array.
    scene.design.Points.rebuild(-1);
    scene.design.Links.rebuild(-1);
    ResetAfterLoad(scene);
}

// These are indices into the arrays just replaced; kept, they could point at an unrelated element
// or past the end.
void ResetAfterLoad(Scene& scene) {
    scene.editor.SelectedLink = -1;
    scene.editor.HotPoint = -1;
    scene.editor.HotLink = -1;
    scene.editor.Holding = kFalse;
}

std::string NewCommand(Scene& scene, CurrentFile& current) {
    NewProject(scene);
    current.forget();
    return kNewProjectCaption;
}

FileCommandResult LoadCommand(Scene& scene, CurrentFile& current, const std::string& chosen) {
    if (!CurrentFile::NamesFile(chosen)) {
        return {};
    }
    return InstallLoadedFile(scene, current, chosen, LoadProjectFile(chosen));
}

FileCommandResult InstallLoadedFile(Scene& scene, CurrentFile& current, const std::string& chosen,
                                    LoadResult loaded) {
    if (!loaded) {
        return {false, {}, std::move(loaded.failure)};
    }
    InstallDesign(scene, std::move(loaded.design));
    ResetAfterLoad(scene);
    current.set(chosen);
    return {true, CaptionForFile(current.title()), {}};
}

FileCommandResult SaveCommand(const Scene& scene, const CurrentFile& current,
                              const PanelSettings& settings) {
    // Without a current path nothing is written, and no failure is reported either.
    if (!current.isSet()) {
        return {};
    }
    SaveResult saved = SaveDesignFile(current.path(), scene, settings);
    if (!saved) {
        return {false, {}, std::move(saved.failure)};
    }
    return {true, {}, {}};
}

FileCommandResult SaveAsCommand(const Scene& scene, CurrentFile& current, const std::string& chosen,
                                const PanelSettings& settings) {
    if (!CurrentFile::NamesFile(chosen)) {
        return {};
    }
    SaveResult saved = SaveDesignFile(chosen, scene, settings);
    if (!saved) {
        return {false, {}, std::move(saved.failure)};
    }
    current.set(chosen);
    return {true, CaptionForFile(current.title()), {}};
}
