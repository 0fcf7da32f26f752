// Where each event lies in the form: keys, nesting, and the checks when an object closes.

#include "JsonHandler.h"

#include "JsonNumbers.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

// The shortest texts of a point and of a link: {"x":0,"y":0} and every key of a link with a
// one-character value, with a comma after each but the last.
constexpr std::uint64_t kShortestPointBytes = sizeof(R"({"x":0,"y":0},)") - 1;
// The minus one drops the literal's terminating zero. A point comes to 14 bytes, so 1400 bytes of
// remaining text make room for about 100 points.
constexpr std::uint64_t kShortestLinkBytes =
    sizeof(R"({"from":0,"to":0,"muscle":0,"phase":0,"bias":0,"stiffness":0},)") - 1;

} // namespace

// The order of these lists is a contract. A key's position is its bit in Frame::seen, and Close,
// Finish and FamilyOfRootKey name keys by position, so a key put in the middle shifts the numbers
// they use. The 32 bits of the mask also cap the length of a list.
const std::vector<std::string_view>& KeysOf(Where where) {
    static const std::vector<std::string_view> kRoot = {
        "version", "muscleRate",    "settings",  "points",    "links",   "polygon",
        "masses",  "springs",       "g",         "f",         "k",       "width",
        "height",  "waveAmplitude", "wavePhase", "waveSpeed", "waveMode"};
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

// An unknown key (-1) and "version" (0) both tell nothing about the form, so neither settles the
// family.
Family FamilyOfRootKey(int index) {
    return index <= 0 ? Family::Unknown : index <= 5 ? Family::Ours : Family::Model;
}

// The value is narrowed to a single first, so the message shows the number as the design would
// hold it.
std::string MessageNumber(double value) {
    std::string text = SingleJsonText(static_cast<float>(value));
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

// Joins one piece per open frame. For "links[12].phase" the root frame gives "links", the array
// frame its index 12 and the link's own frame "phase". Without the current piece the same place
// reads "links[12]", which names the object being closed and not the last key read in it.
std::string DesignJsonHandler::Path(bool withCurrent) const {
    std::string path;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        const bool last = i + 1 == frames_.size();
        if (last && !withCurrent) {
            break;
        }
        if (frame.array) {
            path += '[';
            path += std::to_string(frame.index);
            path += ']';
        } else if (!frame.key.empty()) {
            if (!path.empty()) {
                path += '.';
            }
            path += frame.key;
        }
    }
    return path;
}

// Only the first refusal is kept, since it is the one nearest the cause. The result is false in
// either case, so callers can return it directly, and a false from a handler makes RapidJSON stop
// parsing.
bool DesignJsonHandler::RefuseAt(const std::string& path, const std::string& what) {
    if (reason_.empty()) {
        reason_ = "строка " + std::to_string(stream_.line()) + ", столбец " +
                  std::to_string(stream_.column()) + (path.empty() ? "" : ", " + path) + ": " +
                  what;
    }
    return false;
}

bool DesignJsonHandler::TakeSingle(Kind kind, std::string_view number, float& value) {
    if (kind != Kind::Number) {
        return WrongType("ожидалось число");
    }
    if (!ReadJsonSingle(number, value)) {
        // The literal can be as long as the text allows, so the message quotes at most 40
        // characters of it.
        return Refuse("число " + std::string(number.substr(0, 40)) +
                      " не помещается в число одинарной точности");
    }
    return true;
}

bool DesignJsonHandler::TakeDouble(Kind kind, std::string_view number, double& value) {
    if (kind != Kind::Number) {
        return WrongType("ожидалось число");
    }
    if (!ReadJsonDouble(number, value)) {
        return Refuse("число " + std::string(number.substr(0, 40)) + " слишком велико");
    }
    return true;
}

bool DesignJsonHandler::TakeWhole(Kind kind, std::string_view number, long long lo, long long hi,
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

// Points may come after links in the text. Until their array has closed, an end cannot be judged
// here, and Finish checks it. With points 0 to 4 already read, an end of 7 is refused at once,
// with its line and column.
bool DesignJsonHandler::CheckLinkEnd(long long end, std::uint64_t link) {
    const int lastPoint = result_.design.Points.upper();
    if (pointsDone_ && end > lastPoint) {
        return Refuse(
            "связь " + std::to_string(link) + " ссылается на точку " + std::to_string(end) +
            (lastPoint < 0 ? ", а точек в файле нет"
                           : ", а точки есть только с 0 по " + std::to_string(lastPoint)));
    }
    return true;
}

bool DesignJsonHandler::Key(const char* text, rapidjson::SizeType length, bool) {
    Frame& frame = frames_.back();
    const std::string_view key(text, length);
    // The stored copy is cut for messages and paths, while the lookup below uses the full key, so
    // a long key cannot pass as a known one by its beginning.
    frame.key.assign(key.substr(0, 64));
    frame.skipNext = false;
    if (frame.where == Where::Skip) {
        return true;
    }
    const int index = KeyIndex(frame.where, key);
    // A repeated known key would silently overwrite the earlier value, or append a second array to
    // the first. Unknown keys have no bit, so their repeats go unnoticed.
    if (index >= 0 && (frame.seen >> index & 1u) != 0) {
        return Refuse("поле «" + frame.key + "» повторяется");
    }
    if (index >= 0) {
        frame.seen |= 1u << index;
    }
    if (frame.where == Where::Root) {
        const Family family = index < 0 ? Family::Unknown : FamilyOfRootKey(index);
        // The first key that belongs to one form only decides the family for the rest of the text;
        // a later key of the other form is refused.
        if (family != Family::Unknown && family_ == Family::Unknown) {
            family_ = family;
            if (family_ == Family::Ours && !unknownKey_.empty()) {
                // The remembered text already holds the line and column where the trouble was met.
                // Going through Refuse would give the position of the present key instead.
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
                // Refuse is called only to compose the message with its position. The text is then
                // moved aside and reason_ cleared, because a filled reason_ means that the parse
                // was refused.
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

bool DesignJsonHandler::Scalar(Kind kind, std::string_view number) {
    if (frames_.empty()) {
        return Refuse("текст должен начинаться с объекта «{»");
    }
    Frame& frame = frames_.back();
    bool stored = true;
    // Values inside a skipped object or array are dropped without a check of their type.
    if (frame.where == Where::Skip) {
    } else if (frame.skipNext) {
        // The mark covers exactly one value, so it is cleared as soon as that value arrives.
        frame.skipNext = false;
    } else {
        stored = Store(frame, kind, number);
    }
    // The index moves on only after Store, so a refusal there names the element being read, not
    // the next one.
    if (frame.array) {
        ++frame.index;
    }
    return stored;
}

bool DesignJsonHandler::Open(bool object) {
    if (frames_.empty()) {
        if (!object) {
            return Refuse("текст должен начинаться с объекта «{»");
        }
        frames_.push_back({Where::Root, {}, 0, 0, false, false});
        return true;
    }
    // The root counts as the first level, and skipped values count too, so an ignored key cannot
    // nest without limit. With a limit of 8, the ninth open object or array is refused.
    if (frames_.size() >= kMaxDepth) {
        return Refuse("вложенность глубже " + std::to_string(kMaxDepth) + " уровней");
    }
    Frame& frame = frames_.back();
    Where child = Where::Skip;
    // Under a skipped frame or an ignored key Child is not asked, and the new frame stays Skip.
    // Its own children then become Skip in the same way, which drops the whole subtree.
    if (frame.where != Where::Skip && !frame.skipNext && !Child(frame, object, child)) {
        return false;
    }
    // This has to come before push_back, which may move the frames to new memory and leave the
    // reference dangling.
    frame.skipNext = false;
    frames_.push_back({child, {}, 0, 0, false, !object});
    return true;
}

// Decides from the parent's place and current key which frame comes next. `child` is set only when
// the bracket is of the expected kind; otherwise the refusal names the kind that was wanted.
bool DesignJsonHandler::Child(const Frame& frame, bool object, Where& child) {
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
            // The shortest record the text could still hold bounds the count, so the array
            // is made once at about its size instead of growing by doubling (which would hold
            // the old and the new array together, three times the design, as it moves).
            const std::uint64_t left = stream_.remaining();
            if (key == "points") {
                result_.design.Points.reserve(static_cast<int>(
                    std::min<std::uint64_t>(left / kShortestPointBytes, kMaxPoints)));
            } else if (key == "links") {
                result_.design.Links.reserve(static_cast<int>(
                    std::min<std::uint64_t>(left / kShortestLinkBytes, kMaxProjectLinks)));
            }
            const Where where = key == "points"    ? Where::Points
                                : key == "links"   ? Where::Links
                                : key == "polygon" ? Where::Polygon
                                : key == "masses"  ? Where::Masses
                                                   : Where::Springs;
            return want(false, where);
        }
        return WrongType("ожидалось число");
    case Where::Points:
        // The count covers finished records, so the first one over the limit is refused at its
        // opening brace, before its fields are read.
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
        // One buffer serves every spring, and only m1 and m2 are required. Without the reset, a
        // spring with no "phase" would take over the phase of the spring before it. Points and
        // links need no such reset, because Close insists on all of their keys.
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

bool DesignJsonHandler::Close() {
    // Copied, since the stack entry is popped below. The path is taken before the pop as well,
    // while the frames still describe this object.
    const Frame frame = frames_.back();
    const std::string path = Path(false);
    const auto need = [&](std::initializer_list<int> keys) {
        for (const int k : keys) {
            // A set bit means that the key was met and its value accepted, as a refused value
            // would have ended the parse. For {"x":1} seen is 1, bit 1 is clear, and the message
            // names "y".
            if ((frame.seen >> k & 1u) == 0) {
                return RefuseAt(path, "нет поля «" + std::string(KeysOf(frame.where)[k]) + "»");
            }
        }
        return true;
    };
    switch (frame.where) {
    case Where::Root:
        rootClosed_ = true;
        // The root frame is about to go, and Finish still needs to know which keys were present.
        rootSeen_ = frame.seen;
        break;
    case Where::Points:
        // From here on the number of points is final, so link ends and polygon corners can be
        // checked as they are read.
        pointsDone_ = true;
        break;
    case Where::Point: {
        if (!need({0, 1})) {
            return false;
        }
        point_.Alive = kTrue;
        // The record joins the design only once its keys are complete, so the array holds no
        // half-read points.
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
        // The parent mass's current key tells which vector this is. Only "s" needs both
        // coordinates; "v" and "a" are not used and may be incomplete.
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
    // An element that is an object or array is finished only now, so its parent's index stayed on
    // it for all messages from inside. Scalar does the same step for plain values.
    if (!frames_.empty() && frames_.back().array) {
        ++frames_.back().index;
    }
    return true;
}
