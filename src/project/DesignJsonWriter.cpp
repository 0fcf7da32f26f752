// The writer of the JSON form: keys in a fixed order, one point or link a line.

#include "DesignJson.h"
#include "JsonNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace {

// The longest line of each record and the largest design's text, to hold kMaxDesignJsonBytes
// to what the writer can make: a single's text is at most 15 characters ("-1.17549435e-38").
constexpr std::uint64_t kLongestNumber = 15;
// sizeof counts the literal's closing zero, hence the - 1; the + 1 at the end is the line break.
// For a point that is 15 + 30 + 1 = 46 bytes.
constexpr std::uint64_t kLongestPoint = sizeof(R"({"x": , "y": },)") - 1 + 2 * kLongestNumber + 1;
// The whole numbers stand in the literal at their widest; "-32768" is longer than "false", so it
// covers each way of writing the muscle flag. The three singles are phase, bias and stiffness.
constexpr std::uint64_t kLongestLink =
    sizeof(
        R"({"from": 32767, "to": 32767, "muscle": -32768, "phase": , "bias": , "stiffness": },)") -
    1 + 3 * kLongestNumber + 1;
constexpr std::uint64_t kLongestCorner = sizeof("32767, ") - 1;
constexpr std::uint64_t kLongestHead = 256;
// Raising a limit on points, links or corners so far that the writer could make a text the reader
// refuses as too long stops the build here.
static_assert(kLongestHead + kMaxPoints * kLongestPoint +
                  std::uint64_t{kMaxProjectLinks} * kLongestLink +
                  kMaxPolygonCorners * kLongestCorner <=
              kMaxDesignJsonBytes);

// A refusal of the writer: the value a file cannot hold.
JsonText Refuse(std::string reason) {
    JsonText result;
    result.failure = Failure{std::move(reason)};
    return result;
}

// Both ends belong to the range. NaN fails both comparisons and so is out of range.
bool InRange(float value, SettingRange range) {
    return value >= range.lo && value <= range.hi;
}

// Builds the text in one string. The compact form changes only the blanks and line breaks, never
// the keys, the values or their order.
class Writer {
  public:
    explicit Writer(bool compact) : compact_(compact) {}

    void Raw(const char* text) { text_ += text; }
    void Line() {
        if (!compact_) {
            text_ += '\n';
        }
    }
    // ", " between a record's values, "," between records when compact.
    void Gap() { text_ += compact_ ? "," : ", "; }
    // The name goes in without escaping, so it must hold no quote, backslash or control character.
    void Key(const char* name) {
        text_ += '"';
        text_ += name;
        text_ += compact_ ? "\":" : "\": ";
    }
    // A finite single; false for one that is not.
    bool Single(float value) {
        // JSON has no form for infinity or NaN, so nothing is written. The text then lacks a
        // value, as in "x": , and the caller must throw it away.
        if (!std::isfinite(value)) {
            return false;
        }
        text_ += SingleJsonText(value);
        return true;
    }
    void Whole(long long value) { text_ += std::to_string(value); }
    std::string& text() { return text_; }

  private:
    bool compact_;
    std::string text_;
};

} // namespace

JsonDesign JsonDesignOf(const Scene& scene, const PanelSettings& settings) {
    JsonDesign json;
    json.design.Points = scene.design.Points;
    json.design.Links = scene.design.Links;
    json.design.MuscleRate = scene.design.MuscleRate;
    // Holds the count to the elements that exist: a negative one becomes 0, and a count of 5 over
    // 3 elements becomes 3.
    const std::size_t count = std::min<std::size_t>(std::max(scene.design.PolygonCount, 0),
                                                    scene.design.PolygonVertices.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t corner = scene.design.PolygonVertices[k];
        // Corners that name no live point are left out; the others keep their order and any
        // repeats.
        if (IsLivePoint(scene.design, corner)) {
            json.Polygon.push_back(corner);
        }
    }
    json.settings = settings;
    return json;
}

// Checks the limits first, then writes the whole text and decides only at the end whether to hand
// it over. A refusal carries a reason and no text.
JsonText WriteDesignJson(const JsonDesign& json, bool compact) {
    const ProjectDesign& design = json.design;
    if (design.Links.count() > kMaxProjectLinks) {
        return Refuse("в проекте больше связей, чем вмещает файл");
    }
    if (json.Polygon.size() > kMaxPolygonCorners) {
        return Refuse("в полигоне больше углов, чем вмещает файл");
    }
    const PanelSettings& settings = json.settings;
    // A setting that is absent is not checked, and is not written below either.
    if ((settings.Friction && !InRange(*settings.Friction, kJsonFrictionRange)) ||
        (settings.LinkStiffness && !InRange(*settings.LinkStiffness, kJsonStiffnessRange)) ||
        (settings.Gravity && !InRange(*settings.Gravity, kJsonGravityRange)) ||
        (settings.SubStepSetting && (*settings.SubStepSetting < kJsonSpeedRange.lo ||
                                     *settings.SubStepSetting > kJsonSpeedRange.hi))) {
        return Refuse("настройки панели выходят за допустимые пределы");
    }

    Writer w(compact);
    bool finite = true;
    w.Raw("{");
    w.Line();
    w.Key("version");
    w.Raw("1,");
    w.Line();
    w.Key("muscleRate");
    // Single stands before the && so that it runs and writes even once finite is false; the other
    // way round, one bad value would silence every later one.
    finite = w.Single(design.MuscleRate) && finite;
    w.Raw(",");
    w.Line();
    if (settings.Any()) {
        w.Key("settings");
        w.Raw("{");
        // Any of the settings may be absent, so the separator goes before each one and is empty
        // until the first is written: friction and speed alone give {"friction": ..., "speed":
        // ...}.
        const char* gap = "";
        const auto setting = [&](const char* name, auto value) {
            if (value) {
                w.Raw(gap);
                w.Key(name);
                // An int setting is written whole and the others as singles. The result of Single
                // can be ignored because the range check above has already refused NaN.
                if constexpr (std::is_same_v<typename decltype(value)::value_type, int>) {
                    w.Whole(*value);
                } else {
                    w.Single(*value);
                }
                gap = compact ? "," : ", ";
            }
        };
        setting("friction", settings.Friction);
        setting("stiffness", settings.LinkStiffness);
        setting("gravity", settings.Gravity);
        setting("speed", settings.SubStepSetting);
        w.Raw("},");
        w.Line();
    }
    w.Key("points");
    w.Raw("[");
    w.Line();
    for (int i = 0; i < design.Points.count(); ++i) {
        const ScenePoint& point = design.Points[i];
        w.Raw("{");
        w.Key("x");
        finite = w.Single(point.X) && finite;
        w.Gap();
        w.Key("y");
        finite = w.Single(point.Y) && finite;
        // JSON allows no comma after the last element: of three points, the first two end in "},"
        // and the third in "}".
        w.Raw(i + 1 < design.Points.count() ? "}," : "}");
        w.Line();
    }
    w.Raw("],");
    w.Line();
    w.Key("links");
    w.Raw("[");
    w.Line();
    for (int j = 0; j < design.Links.count(); ++j) {
        const SceneLink& link = design.Links[j];
        w.Raw("{");
        w.Key("from");
        w.Whole(link.P1);
        w.Gap();
        w.Key("to");
        w.Whole(link.P2);
        w.Gap();
        w.Key("muscle");
        // A flag that is neither of the two usual values is written as its number, so the file
        // keeps it instead of rounding it to true or false.
        if (link.IsMuscle == kTrue || link.IsMuscle == kFalse) {
            w.Raw(link.IsMuscle == kTrue ? "true" : "false");
        } else {
            w.Whole(link.IsMuscle);
        }
        w.Gap();
        w.Key("phase");
        finite = w.Single(link.MusclePhase) && finite;
        w.Gap();
        w.Key("bias");
        finite = w.Single(link.MuscleBias) && finite;
        w.Gap();
        w.Key("stiffness");
        finite = w.Single(link.Stiffness) && finite;
        w.Raw(j + 1 < design.Links.count() ? "}," : "}");
        w.Line();
    }
    w.Raw("],");
    w.Line();
    w.Key("polygon");
    w.Raw("[");
    for (std::size_t k = 0; k < json.Polygon.size(); ++k) {
        if (k > 0) {
            w.Gap();
        }
        w.Whole(json.Polygon[k]);
    }
    w.Raw("]");
    w.Line();
    w.Raw("}");
    w.Line();
    // One bad value anywhere in the points, links or muscle rate discards the whole text.
    if (!finite) {
        return Refuse("в проекте есть значение, которое не число");
    }
    JsonText result;
    result.text = std::move(w.text());
    return result;
}

// Replaces the design's polygon and sets its three fields together, so the count always matches
// the corners. The corners are taken as given, with no check that they name live points.
void InstallPolygon(Design& design, const std::vector<std::int32_t>& corners) {
    if (corners.empty()) {
        // One zero element, which is not a corner: the arrays as deleting the polygon leaves them.
        design.PolygonVertices.assign(1, 0);
        design.PolygonCount = 0;
        design.PolygonShown = kFalse;
        return;
    }
    design.PolygonVertices = corners;
    design.PolygonCount = static_cast<std::int32_t>(corners.size());
    // One corner is stored and counted but not shown; showing starts at two.
    design.PolygonShown = ToBool16(corners.size() > 1);
}
