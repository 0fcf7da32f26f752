// The values of the JSON form and of the foreign model, each checked as it is stored, and the
// checks that need the whole text.

#include "JsonHandler.h"

#include "JsonNumbers.h"
#include "ProjectHeader.h"
#include "ProjectSlots.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

// Takes one plain value for the place the frame describes. Scalar has already filtered out skipped
// values, so a key seen here is a known one. Some branches store before they check the range; that
// works because a false return ends the parse.
bool DesignJsonHandler::Store(Frame& frame, Kind kind, std::string_view number) {
    const std::string& key = frame.key;
    long long whole = 0;
    float single = 0;
    double value = 0;
    // Both helpers read `single` by reference, so they make sense only after TakeSingle has filled
    // it. The bounds themselves are allowed.
    const auto farOutside = [&](const char* what, float limit, const char* where) {
        return Refuse(std::string(what) + " = " + MessageNumber(single) + " далеко за пределами " +
                      where + " (допустимо от " + MessageNumber(-limit) + " до " +
                      MessageNumber(limit) + ")");
    };
    const auto inRange = [&](SettingRange range, const char* what) {
        // Written as a negated range so that a NaN, which fails both comparisons, is refused as
        // well.
        if (!(single >= range.lo && single <= range.hi)) {
            return Refuse(std::string(what) + " = " + MessageNumber(single) +
                          " вне допустимого (от " + MessageNumber(range.lo) + " до " +
                          MessageNumber(range.hi) + ")");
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
            // The version limit holds only for the JSON form, and "version" may come before the
            // key that tells the form. While that is open, the refusal is set aside:
            // {"version":2,"points":[]} fails when "points" is met, whereas "masses" in its place
            // lets the reading go on.
            if (family_ != Family::Model && whole != 1) {
                Refuse("версия " + std::to_string(whole) +
                       " не поддерживается (читается версия 1)");
                if (family_ == Family::Ours) {
                    return false;
                }
                // An earlier remembered refusal, such as an unknown key, stays, so the message
                // points to the first trouble in the text.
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
            // The rate is written low byte first into an otherwise zero header, so the very same
            // check serves both formats. A rate of 1.0 has the bits 0x3F800000 and becomes the
            // bytes 00 00 80 3F in slot 2.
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
            // Accepted whatever its scalar type, and ignored.
            return true;
        }
        // These keys open an object or array, which goes through Child. Arriving here means that a
        // plain value stood in its place.
        if (key == "settings" || key == "points" || key == "links" || key == "polygon" ||
            key == "masses" || key == "springs") {
            return WrongType(key == "settings" ? "ожидался объект «{...}»"
                                               : "ожидался массив «[...]»");
        }
        // What remains of the root keys are the foreign model's numbers, kept as doubles until the
        // import.
        if (!TakeDouble(kind, number, value)) {
            return false;
        }
        if (key == "g" || key == "f" || key == "k") {
            (key == "g" ? model_.g : key == "f" ? model_.f : model_.k) = value;
        } else if (key == "width" || key == "height") {
            // Zero is refused along with negative sizes.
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
            // The bounds are whole numbers here, so a speed with a fractional part is refused and
            // not rounded.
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
            // The buffer reaches the design only when Close accepts the point, so a coordinate
            // refused below is not added to it.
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
            // The frame below this one is the links array, and its index is the number of this
            // link for the message.
            return CheckLinkEnd(whole, frames_[frames_.size() - 2].index);
        }
        if (key == "muscle") {
            // Both spellings are taken: true or false, or a whole number. The limits below are
            // those of a 16-bit integer, so the cast keeps a number such as -1 exactly as written.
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
        // Kept apart from the upper limit so that the message can say which side was missed.
        if (single < 0) {
            return Refuse("жёсткость = " + MessageNumber(single) + " меньше нуля");
        }
        if (single > kMaxLinkStiffness) {
            return Refuse("жёсткость = " + MessageNumber(single) +
                          " далеко за пределами ползунка (допустимо от 0 до " +
                          MessageNumber(kMaxLinkStiffness) + ")");
        }
        return true;
    case Where::Polygon: {
        if (result_.Polygon.size() >= kMaxPolygonCorners) {
            return Refuse("углов полигона больше " + std::to_string(kMaxPolygonCorners));
        }
        if (!TakeWhole(kind, number, 0, kMaxPoints - 1, whole)) {
            return false;
        }
        // As with link ends, a corner read before the points have closed is left for Finish.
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
        // The components of "v" and "a" must still be numbers, but they are dropped.
        if (frames_[frames_.size() - 2].key == "s") {
            (key == "x" ? mass_.x : mass_.y) = value;
        }
        return true;
    case Where::Spring:
        if (key == "m1" || key == "m2") {
            // Only the general range is checked here, as the masses may still follow in the text.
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
            // Both ends are allowed.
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
    // Reached for a plain value in an array whose elements must be objects, such as a number
    // directly inside "points".
    default:
        return WrongType("ожидался объект «{...}»");
    }
}

JsonLoadResult DesignJsonHandler::Finish() {
    JsonLoadResult failed;
    const auto refuse = [&](std::string reason) {
        failed.failure = Failure{std::move(reason)};
        return failed;
    };
    // A text whose keys never told its form is held to the rules of the JSON form, so a refusal
    // set aside during the parse now counts. An empty object gets past this and is refused below
    // for its missing version.
    if (family_ != Family::Model && !unknownKey_.empty()) {
        return refuse(unknownKey_);
    }
    if (family_ == Family::Model) {
        if (!(frames_.empty() && rootClosed_)) {
            return refuse("текст обрывается");
        }
        // The model is converted only now because its keys may come in any order, so the masses,
        // springs and field size are complete only at the end.
        JsonLoadResult imported = ImportSpringModel(model_);
        imported.springModel = true;
        return imported;
    }
    if (!version_) {
        return refuse("нет поля «version»");
    }
    // Positions 3 and 4 of the root list are "points" and "links". Both must be present, though
    // they may be empty; the muscle rate, settings and polygon may be left out and then keep their
    // initial values.
    for (const int k : {3, 4}) {
        if ((rootSeen_ >> k & 1u) == 0) {
            return refuse("нет поля «" + std::string(KeysOf(Where::Root)[k]) + "»");
        }
    }
    const int lastPoint = result_.design.Points.upper();
    // Links that stood before the points could not be checked while they were read, so the whole
    // array is gone through here. With three points the last index is 2, and an end of 3 is
    // refused. The lower bound needs no test, since TakeWhole let no negative end through. The
    // path is written out by hand because no frame is open any more.
    for (int j = 0; j < result_.design.Links.count(); ++j) {
        const SceneLink& link = result_.design.Links[j];
        for (const auto& [end, name] : {std::pair{link.P1, "from"}, std::pair{link.P2, "to"}}) {
            if (end > lastPoint) {
                return refuse("links[" + std::to_string(j) + "]." + name + ": связь " +
                              std::to_string(j) + " ссылается на точку " + std::to_string(end) +
                              (lastPoint < 0
                                   ? ", а точек в файле нет"
                                   : ", а точки есть только с 0 по " + std::to_string(lastPoint)));
            }
        }
    }
    // The same late check for corners: without points the last index is -1, so even corner 0 is
    // refused.
    for (std::size_t k = 0; k < result_.Polygon.size(); ++k) {
        if (result_.Polygon[k] > lastPoint) {
            return refuse("polygon[" + std::to_string(k) + "]: угол полигона — точка " +
                          std::to_string(result_.Polygon[k]) + ", а точек в файле " +
                          std::to_string(lastPoint + 1));
        }
    }
    // A member is not moved on return by itself, and without the move the whole design would be
    // copied. Finish can therefore give its result only once.
    return std::move(result_);
}
