// The reader of the JSON form: RapidJSON's event parser, iterative so that nesting costs no
// stack, hands every value to a handler that knows where in the form it is, checks it and stores
// it straight into a new design. Nothing else of the text is kept, so a load holds the design
// (its arrays grow by doubling, at most three times its size while they move) and a chunk.

#include "DesignJson.h"
#include "JsonNumbers.h"
#include "JsonStream.h"
#include "SpringModelImport.h"

#include "ProjectHeader.h"
#include "ProjectSlots.h"

#include <rapidjson/reader.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Where a value lies. Objects hold keys, arrays elements; Skip is a value of an unknown key in
// the foreign model, taken whole and ignored.
enum class Where {
    Root,
    Settings,
    Points,
    Point,
    Links,
    Link,
    Polygon,
    Masses,
    Mass,
    Vector,
    Springs,
    Spring,
    Skip
};

// No value of either form lies deeper than this.
constexpr std::size_t kMaxDepth = 8;

struct Frame {
    Where where;
    std::string key;        // objects: the key whose value comes next
    std::uint64_t index = 0; // arrays: the element that comes next
    std::uint32_t seen = 0;  // objects: the known keys met so far, one bit each
    bool skipNext = false;  // objects: the next value is of a key the reader ignores
    bool array = false;
};

enum class Family { Unknown, Ours, Model };

// The keys each object knows, in the bit order of Frame::seen.
const std::vector<std::string_view>& KeysOf(Where where) {
    static const std::vector<std::string_view> kRoot = {
        "version", "muscleRate", "settings", "points", "links", "polygon", "masses", "springs",
        "g",       "f",          "k",        "width",  "height", "waveAmplitude", "wavePhase",
        "waveSpeed", "waveMode"};
    static const std::vector<std::string_view> kSettings = {"friction", "stiffness", "gravity",
                                                            "speed"};
    static const std::vector<std::string_view> kPoint = {"x", "y"};
    static const std::vector<std::string_view> kLink = {"from",  "to",   "muscle",
                                                        "phase", "bias", "stiffness"};
    static const std::vector<std::string_view> kMass = {"s", "v", "a"};
    static const std::vector<std::string_view> kSpring = {"m1", "m2", "restlength", "amplitude",
                                                          "phase"};
    static const std::vector<std::string_view> kNone;
    switch (where) {
    case Where::Root:
        return kRoot;
    case Where::Settings:
        return kSettings;
    case Where::Point:
    case Where::Vector:
        return kPoint;
    case Where::Link:
        return kLink;
    case Where::Mass:
        return kMass;
    case Where::Spring:
        return kSpring;
    default:
        return kNone;
    }
}

int KeyIndex(Where where, std::string_view key) {
    const auto& keys = KeysOf(where);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Root keys 0..5 are the JSON form's, 6..16 the foreign model's; "version" belongs to both.
Family FamilyOfRootKey(int index) {
    return index <= 0 ? Family::Unknown : index <= 5 ? Family::Ours : Family::Model;
}

// A single in the messages, with a decimal comma as the .sv2 reader's messages write it.
std::string Text(double value) {
    std::string text = SingleJsonText(static_cast<float>(value));
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
  public:
    explicit Handler(JsonStream& stream) : stream_(stream) {}

    bool Null() { return Scalar(Kind::Null, {}); }
    bool Bool(bool value) { return Scalar(value ? Kind::True : Kind::False, {}); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return Scalar(Kind::Number, {text, length});
    }
    bool String(const char*, rapidjson::SizeType, bool) { return Scalar(Kind::String, {}); }
    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
    bool Key(const char* text, rapidjson::SizeType length, bool);

    // After a parse that reached the end: the checks that need the whole text, then the result.
    JsonLoadResult Finish();

    const std::string& reason() const { return reason_; }
    bool refused() const { return !reason_.empty(); }

  private:
    enum class Kind { Null, True, False, Number, String, Object, Array };

    bool Scalar(Kind kind, std::string_view number);
    bool Open(bool object);
    bool Close();
    // Checks and stores a scalar for `frame`'s current key or element.
    bool Store(Frame& frame, Kind kind, std::string_view number);
    // The frame a new object or array of `frame`'s current key or element opens; false refuses.
    bool Child(const Frame& frame, bool object, Where& child);

    // The path of the value being read ("links[12].phase"), or of the object being closed.
    std::string Path(bool withCurrent = true) const;
    bool Refuse(const std::string& what) { return RefuseAt(Path(), what); }
    // A refusal placed at the reader's position, naming `path`.
    bool RefuseAt(const std::string& path, const std::string& what);
    bool WrongType(const char* expected) { return Refuse(std::string(expected)); }

    bool TakeSingle(Kind kind, std::string_view number, float& value);
    bool TakeDouble(Kind kind, std::string_view number, double& value);
    bool TakeWhole(Kind kind, std::string_view number, long long lo, long long hi, long long& value);
    bool CheckLinkEnd(long long end, std::uint64_t link);

    JsonStream& stream_;
    std::vector<Frame> frames_;
    std::string reason_;
    Family family_ = Family::Unknown;
    // The first refusal that holds only for the JSON form (an unknown root key, a version other
    // than 1), met before a key told which form the text is.
    std::string unknownKey_;
    bool rootClosed_ = false;
    std::uint32_t rootSeen_ = 0;

    std::optional<long long> version_;
    JsonLoadResult result_;
    bool pointsDone_ = false;
    ScenePoint point_;
    SceneLink link_;
    SpringModel model_;
    SpringMass mass_;
    ModelSpring spring_;
};

std::string Handler::Path(bool withCurrent) const {
    std::string path;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        const bool last = i + 1 == frames_.size();
        if (last && !withCurrent) {
            break;
        }
        if (frame.array) {
            path += "[" + std::to_string(frame.index) + "]";
        } else if (!frame.key.empty()) {
            path += (path.empty() ? "" : ".") + frame.key;
        }
    }
    return path;
}

bool Handler::RefuseAt(const std::string& path, const std::string& what) {
    if (reason_.empty()) {
        reason_ = "строка " + std::to_string(stream_.line()) + ", столбец " +
                  std::to_string(stream_.column()) + (path.empty() ? "" : ", " + path) + ": " +
                  what;
    }
    return false;
}

bool Handler::TakeSingle(Kind kind, std::string_view number, float& value) {
    if (kind != Kind::Number) {
        return WrongType("ожидалось число");
    }
    if (!ReadJsonSingle(number, value)) {
        return Refuse("число " + std::string(number.substr(0, 40)) +
                      " не помещается в число одинарной точности");
    }
    return true;
}

bool Handler::TakeDouble(Kind kind, std::string_view number, double& value) {
    if (kind != Kind::Number) {
        return WrongType("ожидалось число");
    }
    if (!ReadJsonDouble(number, value)) {
        return Refuse("число " + std::string(number.substr(0, 40)) + " слишком велико");
    }
    return true;
}

bool Handler::TakeWhole(Kind kind, std::string_view number, long long lo, long long hi,
                    long long& value) {
    if (kind != Kind::Number) {
        return WrongType("ожидалось целое число");
    }
    if (!ReadJsonWhole(number, lo, hi, value)) {
        return Refuse(std::string(number.substr(0, 40)) + " — не целое число от " +
                      std::to_string(lo) + " до " + std::to_string(hi));
    }
    return true;
}

bool Handler::CheckLinkEnd(long long end, std::uint64_t link) {
    const int lastPoint = result_.design.Points.upper();
    if (pointsDone_ && end > lastPoint) {
        return Refuse("связь " + std::to_string(link) + " ссылается на точку " +
                      std::to_string(end) +
                      (lastPoint < 0 ? ", а точек в файле нет"
                                     : ", а точки есть только с 0 по " + std::to_string(lastPoint)));
    }
    return true;
}

bool Handler::Key(const char* text, rapidjson::SizeType length, bool) {
    Frame& frame = frames_.back();
    const std::string_view key(text, length);
    frame.key.assign(key.substr(0, 64));
    frame.skipNext = false;
    if (frame.where == Where::Skip) {
        return true;
    }
    const int index = KeyIndex(frame.where, key);
    if (index >= 0 && (frame.seen >> index & 1u) != 0) {
        return Refuse("поле «" + frame.key + "» повторяется");
    }
    if (index >= 0) {
        frame.seen |= 1u << index;
    }
    if (frame.where == Where::Root) {
        const Family family = index < 0 ? Family::Unknown : FamilyOfRootKey(index);
        if (family != Family::Unknown && family_ == Family::Unknown) {
            family_ = family;
            if (family_ == Family::Ours && !unknownKey_.empty()) {
                reason_ = unknownKey_;
                return false;
            }
        } else if (family != Family::Unknown && family != family_) {
            return Refuse("поле «" + frame.key + "» — из другого формата, чем поля до него");
        }
        if (index < 0) {
            if (family_ == Family::Ours) {
                return Refuse("неизвестное поле «" + frame.key + "»");
            }
            // Until a key tells the form, an unknown key is remembered and its value skipped.
            if (family_ == Family::Unknown && unknownKey_.empty()) {
                Refuse("неизвестное поле «" + frame.key + "»");
                unknownKey_ = std::move(reason_);
                reason_.clear();
            }
            frame.skipNext = true;
        }
        return true;
    }
    if (index < 0) {
        // The foreign model may carry more than the reader needs; the JSON form may not.
        if (frame.where == Where::Mass || frame.where == Where::Vector ||
            frame.where == Where::Spring) {
            frame.skipNext = true;
            return true;
        }
        return Refuse("неизвестное поле «" + frame.key + "»");
    }
    return true;
}

bool Handler::Scalar(Kind kind, std::string_view number) {
    if (frames_.empty()) {
        return Refuse("текст должен начинаться с объекта «{»");
    }
    Frame& frame = frames_.back();
    bool stored = true;
    if (frame.where == Where::Skip) {
    } else if (frame.skipNext) {
        frame.skipNext = false;
    } else {
        stored = Store(frame, kind, number);
    }
    if (frame.array) {
        ++frame.index;
    }
    return stored;
}

bool Handler::Open(bool object) {
    if (frames_.empty()) {
        if (!object) {
            return Refuse("текст должен начинаться с объекта «{»");
        }
        frames_.push_back({Where::Root, {}, 0, 0, false, false});
        return true;
    }
    if (frames_.size() >= kMaxDepth) {
        return Refuse("вложенность глубже " + std::to_string(kMaxDepth) + " уровней");
    }
    Frame& frame = frames_.back();
    Where child = Where::Skip;
    if (frame.where != Where::Skip && !frame.skipNext && !Child(frame, object, child)) {
        return false;
    }
    frame.skipNext = false;
    frames_.push_back({child, {}, 0, 0, false, !object});
    return true;
}

bool Handler::Child(const Frame& frame, bool object, Where& child) {
    const std::string& key = frame.key;
    const auto want = [&](bool wantObject, Where where) {
        if (object != wantObject) {
            return WrongType(wantObject ? "ожидался объект «{...}»" : "ожидался массив «[...]»");
        }
        child = where;
        return true;
    };
    switch (frame.where) {
    case Where::Root:
        if (key == "settings") {
            return want(true, Where::Settings);
        }
        if (key == "points" || key == "links" || key == "polygon" || key == "masses" ||
            key == "springs") {
            const Where where = key == "points"    ? Where::Points
                                : key == "links"   ? Where::Links
                                : key == "polygon" ? Where::Polygon
                                : key == "masses"  ? Where::Masses
                                                   : Where::Springs;
            return want(false, where);
        }
        return WrongType("ожидалось число");
    case Where::Points:
        if (result_.design.Points.count() >= kMaxPoints) {
            return Refuse("точек больше " + std::to_string(kMaxPoints));
        }
        return want(true, Where::Point);
    case Where::Links:
        if (result_.design.Links.count() >= kMaxProjectLinks) {
            return Refuse("связей больше " + std::to_string(kMaxProjectLinks));
        }
        return want(true, Where::Link);
    case Where::Masses:
        if (model_.masses.size() >= static_cast<std::size_t>(kMaxPoints)) {
            return Refuse("масс больше " + std::to_string(kMaxPoints));
        }
        mass_ = {};
        return want(true, Where::Mass);
    case Where::Springs:
        if (model_.springs.size() >= static_cast<std::size_t>(kMaxProjectLinks)) {
            return Refuse("пружин больше " + std::to_string(kMaxProjectLinks));
        }
        spring_ = {};
        return want(true, Where::Spring);
    case Where::Mass:
        return want(true, Where::Vector);
    case Where::Polygon:
        return WrongType("ожидалось целое число");
    default:
        return WrongType("ожидалось число");
    }
}

bool Handler::Close() {
    const Frame frame = frames_.back();
    const std::string path = Path(false);
    const auto need = [&](std::initializer_list<int> keys) {
        for (const int k : keys) {
            if ((frame.seen >> k & 1u) == 0) {
                return RefuseAt(path, "нет поля «" + std::string(KeysOf(frame.where)[k]) + "»");
            }
        }
        return true;
    };
    switch (frame.where) {
    case Where::Root:
        rootClosed_ = true;
        rootSeen_ = frame.seen;
        break;
    case Where::Points:
        pointsDone_ = true;
        break;
    case Where::Point: {
        if (!need({0, 1})) {
            return false;
        }
        point_.Alive = kTrue;
        const int i = result_.design.Points.append();
        result_.design.Points[i] = point_;
        break;
    }
    case Where::Link: {
        if (!need({0, 1, 2, 3, 4, 5})) {
            return false;
        }
        link_.Alive = kTrue;
        const int j = result_.design.Links.append();
        result_.design.Links[j] = link_;
        break;
    }
    case Where::Mass:
        if (!need({0})) {
            return false;
        }
        model_.masses.push_back(mass_);
        break;
    case Where::Vector:
        if (frames_[frames_.size() - 2].key == "s" && !need({0, 1})) {
            return false;
        }
        break;
    case Where::Spring:
        if (!need({0, 1})) {
            return false;
        }
        model_.springs.push_back(spring_);
        break;
    default:
        break;
    }
    frames_.pop_back();
    if (!frames_.empty() && frames_.back().array) {
        ++frames_.back().index;
    }
    return true;
}

bool Handler::Store(Frame& frame, Kind kind, std::string_view number) {
    const std::string& key = frame.key;
    long long whole = 0;
    float single = 0;
    double value = 0;
    const auto farOutside = [&](const char* what, float limit, const char* where) {
        return Refuse(std::string(what) + " = " + Text(single) + " далеко за пределами " + where +
                      " (допустимо от " + Text(-limit) + " до " + Text(limit) + ")");
    };
    const auto inRange = [&](SettingRange range, const char* what) {
        if (!(single >= range.lo && single <= range.hi)) {
            return Refuse(std::string(what) + " = " + Text(single) + " вне допустимого (от " +
                          Text(range.lo) + " до " + Text(range.hi) + ")");
        }
        return true;
    };
    switch (frame.where) {
    case Where::Root:
        if (key == "version") {
            if (!TakeWhole(kind, number, 0, std::numeric_limits<int>::max(), whole)) {
                return false;
            }
            version_ = whole;
            if (family_ != Family::Model && whole != 1) {
                Refuse("версия " + std::to_string(whole) + " не поддерживается (читается версия 1)");
                if (family_ == Family::Ours) {
                    return false;
                }
                if (unknownKey_.empty()) {
                    unknownKey_ = std::move(reason_);
                }
                reason_.clear();
            }
            return true;
        }
        if (key == "muscleRate") {
            if (!TakeSingle(kind, number, single)) {
                return false;
            }
            // The rate must fit on the muscle-rate bar, as a .sv2 file's must.
            std::uint8_t header[kHeaderSlots * kSlotBytes] = {};
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(single);
            for (int b = 0; b < 4; ++b) {
                header[2 * kSlotBytes + b] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
            SlotReader reader(header);
            const HeaderCheck check = CheckProjectHeader(reader);
            if (!check) {
                return Refuse(check.failure->reason);
            }
            result_.design.MuscleRate = single;
            return true;
        }
        if (key == "waveMode") {
            return true;
        }
        if (key == "settings" || key == "points" || key == "links" || key == "polygon" ||
            key == "masses" || key == "springs") {
            return WrongType(key == "settings" ? "ожидался объект «{...}»" : "ожидался массив «[...]»");
        }
        if (!TakeDouble(kind, number, value)) {
            return false;
        }
        if (key == "g" || key == "f" || key == "k") {
            (key == "g" ? model_.g : key == "f" ? model_.f : model_.k) = value;
        } else if (key == "width" || key == "height") {
            if (!(value > 0)) {
                return Refuse("размер поля должен быть больше нуля");
            }
            (key == "width" ? model_.width : model_.height) = value;
        } else if (key == "waveAmplitude") {
            model_.waveAmplitude = value;
        } else if (key == "wavePhase") {
            model_.wavePhase = value;
        } else {
            model_.waveSpeed = value;
        }
        return true;
    case Where::Settings:
        if (key == "speed") {
            if (!TakeWhole(kind, number, static_cast<long long>(kJsonSpeedRange.lo),
                       static_cast<long long>(kJsonSpeedRange.hi), whole)) {
                return false;
            }
            result_.settings.SubStepSetting = static_cast<int>(whole);
            return true;
        }
        if (!TakeSingle(kind, number, single)) {
            return false;
        }
        if (key == "friction") {
            result_.settings.Friction = single;
            return inRange(kJsonFrictionRange, "трение");
        }
        if (key == "stiffness") {
            result_.settings.LinkStiffness = single;
            return inRange(kJsonStiffnessRange, "жёсткость");
        }
        result_.settings.Gravity = single;
        return inRange(kJsonGravityRange, "гравитация");
    case Where::Point:
        if (!TakeSingle(kind, number, single)) {
            return false;
        }
        (key == "x" ? point_.X : point_.Y) = single;
        if (std::fabs(single) > kMaxProjectCoordinate) {
            return farOutside(key == "x" ? "X" : "Y", kMaxProjectCoordinate, "поля");
        }
        return true;
    case Where::Link:
        if (key == "from" || key == "to") {
            if (!TakeWhole(kind, number, 0, kMaxPoints - 1, whole)) {
                return false;
            }
            (key == "from" ? link_.P1 : link_.P2) = static_cast<std::int16_t>(whole);
            return CheckLinkEnd(whole, frames_[frames_.size() - 2].index);
        }
        if (key == "muscle") {
            if (kind == Kind::True || kind == Kind::False) {
                link_.IsMuscle = ToBool16(kind == Kind::True);
                return true;
            }
            if (kind != Kind::Number) {
                return WrongType("ожидалось true или false");
            }
            if (!TakeWhole(kind, number, -32768, 32767, whole)) {
                return false;
            }
            link_.IsMuscle = static_cast<std::int16_t>(whole);
            return true;
        }
        if (!TakeSingle(kind, number, single)) {
            return false;
        }
        if (key == "phase") {
            link_.MusclePhase = single;
            return std::fabs(single) <= kMaxMusclePhase ||
                   farOutside("фаза мышцы", kMaxMusclePhase, "панели мышц");
        }
        if (key == "bias") {
            link_.MuscleBias = single;
            return std::fabs(single) <= kMaxMuscleBias ||
                   farOutside("смещение мышцы", kMaxMuscleBias, "панели мышц");
        }
        link_.Stiffness = single;
        if (single < 0) {
            return Refuse("жёсткость = " + Text(single) + " меньше нуля");
        }
        if (single > kMaxLinkStiffness) {
            return Refuse("жёсткость = " + Text(single) +
                          " далеко за пределами ползунка (допустимо от 0 до " +
                          Text(kMaxLinkStiffness) + ")");
        }
        return true;
    case Where::Polygon: {
        if (result_.Polygon.size() >= kMaxPolygonCorners) {
            return Refuse("углов полигона больше " + std::to_string(kMaxPolygonCorners));
        }
        if (!TakeWhole(kind, number, 0, kMaxPoints - 1, whole)) {
            return false;
        }
        const int lastPoint = result_.design.Points.upper();
        if (pointsDone_ && whole > lastPoint) {
            return Refuse("угол полигона — точка " + std::to_string(whole) +
                          ", а точки есть только с 0 по " + std::to_string(lastPoint));
        }
        result_.Polygon.push_back(static_cast<std::int32_t>(whole));
        return true;
    }
    case Where::Vector:
        if (!TakeDouble(kind, number, value)) {
            return false;
        }
        if (frames_[frames_.size() - 2].key == "s") {
            (key == "x" ? mass_.x : mass_.y) = value;
        }
        return true;
    case Where::Spring:
        if (key == "m1" || key == "m2") {
            if (!TakeWhole(kind, number, 0, kMaxPoints - 1, whole)) {
                return false;
            }
            (key == "m1" ? spring_.m1 : spring_.m2) = whole;
            return true;
        }
        if (!TakeDouble(kind, number, value)) {
            return false;
        }
        if (key == "restlength") {
            if (value < 0) {
                return Refuse("длина пружины меньше нуля");
            }
            spring_.restLength = value;
        } else if (key == "amplitude") {
            if (!(value >= -1 && value <= 1)) {
                return Refuse("амплитуда вне допустимого (от -1 до 1)");
            }
            spring_.amplitude = value;
        } else {
            spring_.phase = value;
        }
        return true;
    case Where::Mass:
        return WrongType("ожидался объект «{...}»");
    default:
        return WrongType("ожидался объект «{...}»");
    }
}

JsonLoadResult Handler::Finish() {
    JsonLoadResult failed;
    const auto refuse = [&](std::string reason) {
        failed.failure = Failure{std::move(reason)};
        return failed;
    };
    if (family_ != Family::Model && !unknownKey_.empty()) {
        return refuse(unknownKey_);
    }
    if (family_ == Family::Model) {
        if (!(frames_.empty() && rootClosed_)) {
            return refuse("текст обрывается");
        }
        JsonLoadResult imported = ImportSpringModel(model_);
        imported.springModel = true;
        return imported;
    }
    if (!version_) {
        return refuse("нет поля «version»");
    }
    for (const int k : {3, 4}) {
        if ((rootSeen_ >> k & 1u) == 0) {
            return refuse("нет поля «" + std::string(KeysOf(Where::Root)[k]) + "»");
        }
    }
    const int lastPoint = result_.design.Points.upper();
    for (int j = 0; j < result_.design.Links.count(); ++j) {
        const SceneLink& link = result_.design.Links[j];
        for (const auto& [end, name] : {std::pair{link.P1, "from"}, std::pair{link.P2, "to"}}) {
            if (end > lastPoint) {
                return refuse("links[" + std::to_string(j) + "]." + name + ": связь " +
                              std::to_string(j) + " ссылается на точку " + std::to_string(end) +
                              (lastPoint < 0 ? ", а точек в файле нет"
                                             : ", а точки есть только с 0 по " +
                                                   std::to_string(lastPoint)));
            }
        }
    }
    for (std::size_t k = 0; k < result_.Polygon.size(); ++k) {
        if (result_.Polygon[k] > lastPoint) {
            return refuse("polygon[" + std::to_string(k) + "]: угол полигона — точка " +
                          std::to_string(result_.Polygon[k]) + ", а точек в файле " +
                          std::to_string(lastPoint + 1));
        }
    }
    return std::move(result_);
}

// What the parser says of text that is not JSON.
std::string SyntaxError(rapidjson::ParseErrorCode code) {
    using namespace rapidjson;
    switch (code) {
    case kParseErrorDocumentEmpty:
        return "текст пуст";
    case kParseErrorDocumentRootNotSingular:
        return "после закрывающей «}» есть ещё текст";
    case kParseErrorObjectMissName:
        return "ожидалось имя поля в кавычках";
    case kParseErrorObjectMissColon:
        return "ожидалось «:»";
    case kParseErrorObjectMissCommaOrCurlyBracket:
        return "ожидалась «,» или «}»";
    case kParseErrorArrayMissCommaOrSquareBracket:
        return "ожидалась «,» или «]»";
    case kParseErrorStringUnicodeEscapeInvalidHex:
    case kParseErrorStringUnicodeSurrogateInvalid:
    case kParseErrorStringEscapeInvalid:
        return "неверная escape-последовательность в строке";
    case kParseErrorStringMissQuotationMark:
        return "строка не закрыта кавычкой";
    case kParseErrorStringInvalidEncoding:
        return "текст не в кодировке UTF-8";
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent:
        return "неверная запись числа";
    case kParseErrorNumberTooBig:
        return "число слишком велико";
    default:
        return "здесь ожидалось значение JSON";
    }
}

} // namespace

JsonLoadResult ReadDesignJson(JsonStream& stream) {
    JsonLoadResult result;
    const auto at = [&](const std::string& what) {
        return "строка " + std::to_string(stream.line()) + ", столбец " +
               std::to_string(stream.column()) + ": " + what;
    };
    if (stream.Peek() == '\xEF') {
        result.failure = Failure{at("текст начинается с метки порядка байтов (BOM), а JSON "
                                    "пишется в UTF-8 без неё")};
        return result;
    }
    try {
        Handler handler(stream);
        rapidjson::Reader reader;
        constexpr unsigned kFlags = rapidjson::kParseIterativeFlag |
                                    rapidjson::kParseNumbersAsStringsFlag |
                                    rapidjson::kParseValidateEncodingFlag;
        const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, handler);
        switch (stream.stopped()) {
        case JsonStream::Stop::None:
            break;
        case JsonStream::Stop::Nul:
            result.failure = Failure{at("в тексте нулевой байт")};
            return result;
        case JsonStream::Stop::TooLong:
            result.failure = Failure{"текст длиннее " + std::to_string(kMaxDesignJsonBytes) +
                                     " байт"};
            return result;
        case JsonStream::Stop::ReadFailed:
            result.failure = SystemFailure(stream.error());
            return result;
        case JsonStream::Stop::Cancelled:
            result.cancelled = true;
            result.failure = Failure{"загрузка отменена"};
            return result;
        }
        if (handler.refused()) {
            result.failure = Failure{handler.reason()};
            return result;
        }
        if (parsed.IsError()) {
            result.failure = Failure{at(stream.AtEnd() && parsed.Code() != rapidjson::kParseErrorDocumentEmpty
                                            ? "текст обрывается"
                                            : SyntaxError(parsed.Code()))};
            return result;
        }
        return handler.Finish();
    } catch (const std::bad_alloc&) {
        result = {};
        result.failure = SystemFailure(ENOMEM);
        return result;
    }
}

namespace {

// A whole text in memory, handed out as one chunk.
class TextSource : public JsonChunkSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    bool Next(std::span<const char>& chunk, int&) override {
        chunk = {text_.data(), text_.size()};
        text_ = {};
        return true;
    }

  private:
    std::string_view text_;
};

} // namespace

JsonLoadResult ReadDesignJsonText(std::string_view text) {
    JsonLoadResult result;
    if (text.size() > kMaxDesignJsonBytes) {
        result.failure = Failure{"текст длиннее " + std::to_string(kMaxDesignJsonBytes) + " байт"};
        return result;
    }
    TextSource source(text);
    const LoadProgress none;
    JsonStream stream(source, text.size(), kMaxDesignJsonBytes, none);
    result = ReadDesignJson(stream);
    result.json = true;
    return result;
}

JsonLoadResult ParseDesignJson(std::string_view text, const std::string& displayName) {
    JsonLoadResult result = ReadDesignJsonText(text);
    if (!result.ok()) {
        result.failure = LoadFailure(displayName, *result.failure);
    }
    return result;
}

bool LooksLikeJson(std::string_view start) {
    if (start.substr(0, 3) == "\xEF\xBB\xBF") {
        return true;
    }
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && start[first] == '{';
}
