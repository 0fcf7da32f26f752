#pragma once

// The scene side of the New, Load, Save and Save As commands. The window shows the dialogs,
// then calls these and applies the result: polygon removal, rate controls, redraw, caption,
// message box.

#include "DesignJson.h"
#include "ProjectFile.h"
#include "scene/Scene.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kProgramCaption = "Брусвит";
inline constexpr const char* kNewProjectCaption = "Новый.sv2 - Брусвит";

// The current project file. The file dialog leaves "" or ".sv2" when nothing was chosen;
// both mean that there is no current file.
class CurrentFile {
  public:
    CurrentFile() = default;
    explicit CurrentFile(std::string path);

    // Whether a dialog's file name names a file at all.
    static bool NamesFile(std::string_view path);

    bool isSet() const { return NamesFile(path_); }
    const std::string& path() const { return path_; }
    std::string title() const;

    void set(std::string path);
    void forget() { path_.clear(); }

  private:
    std::string path_;
};

struct FileCommandResult {
    // The command did its work; the window then applies the steps listed with each command.
    bool done = false;
    std::string caption; // the new caption, empty to keep the old one
    // Why it was not done, Russian, for a message box; none when there is nothing to say (the
    // dialog was cancelled).
    std::optional<Failure> failure;
};

// New: both arrays rebuilt empty, SelectedLink, HotPoint, HotLink -1, Holding false.
void NewProject(Scene& scene);

// The hover, selection and chain state a freshly loaded design starts with.
void ResetAfterLoad(Scene& scene);

// New with the current file forgotten; returns the caption "Новый.sv2 - Брусвит".
std::string NewCommand(Scene& scene, CurrentFile& current);

// Load of the file the dialog chose ("" or ".sv2" when cancelled). A cancelled dialog or a
// refused file changes nothing: scene, rate and current file stay.
FileCommandResult LoadCommand(Scene& scene, CurrentFile& current, const std::string& chosen);

// The second half of Load, for a file read elsewhere (on a worker thread): installs the design
// read from `chosen` and makes it the current file, or, for a refused or cancelled read,
// changes nothing and hands back its message.
FileCommandResult InstallLoadedFile(Scene& scene, CurrentFile& current, const std::string& chosen,
                                    LoadResult loaded);

// Save to the current file; without one nothing happens and nothing is said. A file named
// ".json" gets the JSON form with `settings` (SaveDesignFile), any other the .sv2 bytes.
FileCommandResult SaveCommand(const Scene& scene, const CurrentFile& current,
                              const PanelSettings& settings = {});

// Save As to the file the dialog chose, in the form its name asks for; on success it becomes
// the current file.
FileCommandResult SaveAsCommand(const Scene& scene, CurrentFile& current, const std::string& chosen,
                                const PanelSettings& settings = {});
