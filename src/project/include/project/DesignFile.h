#pragma once

// A design file of either form, .sv2 or JSON (DesignJson.h). A file is read by what it holds, so
// a JSON file renamed keeps loading, and written by its name: a name ending in ".json" (any
// case) gets JSON, every other name .sv2, byte for byte as SaveProjectFile writes it.

#include "DesignJson.h"
#include "ProjectFile.h"

#include <string>

// The sentence a load of a foreign model adds for the user.
inline constexpr const char* kSpringModelNotice =
    "Модель перенесена из другого конструктора, физика которого отличается от здешней, поэтому "
    "ритм мышц, возможно, придётся подобрать заново (Функции → Подбор мышц...).";

// Whether a file of this name is written as JSON.
bool NamesJsonFile(const std::string& path);

// Reads a file of either form: JSON when LooksLikeJson says so of its first bytes, otherwise
// LoadProjectFile's .sv2 reading with its messages. A JSON file longer than kMaxDesignJsonBytes
// is refused before it is read, and one is never read past that length; a load that `progress`
// stops is cancelled as LoadProjectFile's is. Touches no state but its own.
JsonLoadResult LoadDesignFile(const std::string& path, const LoadProgress& progress = {});

// Writes the design in the form the name asks for, replacing the file as SaveProjectFile does;
// the JSON form holds the scene's polygon and `settings` as well.
SaveResult SaveDesignFile(const std::string& path, const Scene& scene,
                          const PanelSettings& settings);
