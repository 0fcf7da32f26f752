#pragma once

// The JSON form of a design: what a .sv2 file holds (points, links, muscle rate) and what it
// cannot (the polygon's corners and the panel's settings), as text a person can read and edit.
//
//   {
//   "version": 1,
//   "muscleRate": 0.0125,
//   "settings": {"friction": 2, "stiffness": 1, "gravity": 0.0004, "speed": 10},
//   "points": [
//   {"x": 10, "y": 20},
//   {"x": 15.5, "y": 20}
//   ],
//   "links": [
//   {"from": 0, "to": 1, "muscle": true, "phase": 1.5, "bias": 0.25, "stiffness": 1}
//   ],
//   "polygon": [0, 1]
//   }
//
// The writer puts the keys in this order, one point or link a line, numbers in the shortest
// text that reads back to the same single (C notation whatever the locale, -0 kept), so the same
// design always gives the same bytes. The reader takes the keys in any order; "version",
// "points" and "links" are required, the rest optional ("settings" may hold any of its four).
// It refuses what the .sv2 reader refuses (a value that is no number or beyond the project
// file's limits, a link end that names no point, more links than kMaxProjectLinks) and, besides,
// unknown or repeated keys, values of the wrong type, nesting deeper than the form has, text
// that is not UTF-8 or holds a NUL byte or a byte order mark, and text longer than
// kMaxDesignJsonBytes. A refusal says where: the line and column and the path of the value
// ("links[12].phase").
//
// A "muscle" is true or false; the 16-bit numbers other than -1 and 0 that a .sv2 file may hold
// there (they play as plain links) are written as that number, so that every .sv2 file the
// reader accepts turns into JSON and back into the same bytes.
//
// The reader also takes a foreign mass-and-spring model (SpringModelImport.h) and tells it by its
// top-level "masses" and "springs".

#include "ProjectFile.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings of the parameter panel a JSON design may carry: each one present sets that
// control when the design is opened.
struct PanelSettings {
    std::optional<float> Friction;
    std::optional<float> LinkStiffness; // the stiffness box, which Play gives every link
    std::optional<float> Gravity;
    std::optional<int> SubStepSetting; // the speed box: a tick runs N + 1 sub-steps

    bool Any() const { return Friction || LinkStiffness || Gravity || SubStepSetting; }
    bool operator==(const PanelSettings&) const = default;
};

// The ranges a setting in a file may take: those of the runner's options, which reach past
// every value the panel's controls give while the simulation stays finite.
struct SettingRange {
    double lo;
    double hi;
};
inline constexpr SettingRange kJsonFrictionRange{0.8, 3.4028234663852886e38};
inline constexpr SettingRange kJsonStiffnessRange{0, 1000};
inline constexpr SettingRange kJsonGravityRange{-1, 1};
inline constexpr SettingRange kJsonSpeedRange{0, 32767};

// The most polygon corners a file holds. The window adds one a click, so no one reaches it.
inline constexpr std::size_t kMaxPolygonCorners = 1 << 20;

// The longest text the reader takes, 2.25 GiB: the writer's form of the largest design it
// accepts (32768 points, 2^24 links and 2^20 polygon corners, every number at its longest) is
// 2.2 GB. Longer text is refused before
// it is parsed; the parse streams, so it holds the design and a small buffer, not the text.
inline constexpr std::uint64_t kMaxDesignJsonBytes = std::uint64_t{9} << 28;

// Everything the JSON form holds.
struct JsonDesign {
    ProjectDesign design;
    std::vector<std::int32_t> Polygon; // point indices, in order
    PanelSettings settings;
};

// The design, polygon and settings a scene and a panel hold: the scene's live polygon corners.
JsonDesign JsonDesignOf(const Scene& scene, const PanelSettings& settings);

// The text, or why there is none: a value JSON cannot hold (not a number) or the reader would
// refuse (a setting out of its range, too many links or corners), so that every text written
// reads back. `compact` leaves out every line break (for the link form).
struct JsonText : Outcome {
    std::string text;
};
JsonText WriteDesignJson(const JsonDesign& design, bool compact = false);

// What the reader gives: the design with what only JSON holds, and, for a foreign model, that it
// was one (the caller says that its physics differ).
struct JsonLoadResult : LoadResult {
    std::vector<std::int32_t> Polygon;
    PanelSettings settings;
    bool json = false;        // read from JSON rather than .sv2
    bool springModel = false; // a foreign model, mapped
};

// Reads a whole text; a refusal reads "Не удалось открыть проект «name»: строка L, столбец C,
// links[3].phase: ...".
JsonLoadResult ParseDesignJson(std::string_view text, const std::string& displayName);

// Whether bytes that begin this way are JSON rather than .sv2: after JSON's blanks comes "{", or
// they start with a UTF-8 byte order mark (which the reader then refuses by name). A .sv2 file
// the reader accepts starts with a zero byte (its first slot is a whole number below 2^15 as a
// single), so none is ever taken for JSON.
bool LooksLikeJson(std::string_view start);

// Installs what only the JSON form holds: the polygon's corners (shown from the second on); an
// empty list leaves the polygon deleted.
void InstallPolygon(Design& design, const std::vector<std::int32_t>& corners);
