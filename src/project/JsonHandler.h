#pragma once

// The handler of RapidJSON's events for the JSON form and the foreign spring model: it knows
// where in the form each value lies, checks it and stores it straight into a new design, so
// that nothing of the text but the current key is kept.

#include "DesignJson.h"
#include "JsonStream.h"
#include "SpringModelImport.h"

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::string key;         // objects: the key whose value comes next
    std::uint64_t index = 0; // arrays: the element that comes next
    std::uint32_t seen = 0;  // objects: the known keys met so far, one bit each
    bool skipNext = false;   // objects: the next value is of a key the reader ignores
    bool array = false;
};

enum class Family { Unknown, Ours, Model };

// The keys each object knows, in the bit order of Frame::seen; the index of `key`, -1 for one it
// does not know.
const std::vector<std::string_view>& KeysOf(Where where);
int KeyIndex(Where where, std::string_view key);
// Root keys 0..5 are the JSON form's, 6..16 the foreign model's; "version" belongs to both.
Family FamilyOfRootKey(int index);
// A single in the messages, with a decimal comma as the .sv2 reader's messages write it.
std::string MessageNumber(double value);

class DesignJsonHandler
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DesignJsonHandler> {
  public:
    explicit DesignJsonHandler(JsonStream& stream) : stream_(stream) {}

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
    bool TakeWhole(Kind kind, std::string_view number, long long lo, long long hi,
                   long long& value);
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
