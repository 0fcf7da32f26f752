/*
 * Turns a project file image into a design and a design back into an image. Reading goes from the
 * header check to the size check, then through the points and the links in chunks, each record
 * being stored and checked by its own function. The first problem ends the reading with one stop
 * value, which is translated into a failure in a single place. The design reaches the result only
 * after a complete reading. Writing emits the same slots in the same order, so the two directions
 * must be changed together.
 */
#include "ProjectFile.h"

#include "ProjectFileRecords.h"
#include "ProjectHeader.h"
#include "ProjectSlots.h"
#include "scene/NumberText.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <new>
#include <utility>

// The arguments are upper indices, so -1 means no records and adds nothing. For example, lastPoint
// 2 and lastLink 1 give 8 * (3 + 2 * 3 + 6 * 2) = 168 bytes, and -1 with -1 gives the 24 bytes of
// the header.
std::size_t ProjectFileBytes(int lastPoint, int lastLink) {
    const std::size_t points = static_cast<std::size_t>(lastPoint + 1);
    const std::size_t links = static_cast<std::size_t>(lastLink + 1);
    return kSlotBytes * (kHeaderSlots + kSlotsPerPoint * points + kSlotsPerLink * links);
}

namespace {

// Records arrive in chunks of a quarter megabyte, a whole number of points and of links each:
// large enough that reading costs little per byte, small beside any design worth streaming.
constexpr std::size_t kPointBytes = kSlotsPerPoint * kSlotBytes;
constexpr std::size_t kLinkBytes = kSlotsPerLink * kSlotBytes;
// 5461 links of 48 bytes are 262128 bytes, just under 2^18 = 262144, and the same size holds
// exactly 16383 points of 16 bytes. The assertion below guards both facts if the slot counts
// change.
constexpr std::size_t kChunkBytes = 5461 * kLinkBytes;
static_assert(kChunkBytes % kPointBytes == 0 && kChunkBytes <= (1u << 18));

const char* const kPointFields[] = {"X", "Y"};
// The order must match the `singles` array in CheckLink, which picks the name by the same index.
const char* const kLinkSingleFields[] = {"фаза мышцы", "смещение мышцы", "жёсткость"};

std::string Text(float value) {
    return ShortestText(value, ',');
}

std::string NotANumber(std::string what, float value) {
    return what + " — не число (" + Text(value) + ")";
}

// "record: field = value далеко за пределами where (допустимо от -limit до limit)"
std::string FarOutside(const std::string& record, const char* field, float value, const char* where,
                       float limit) {
    return record + ": " + field + " = " + Text(value) + " далеко за пределами " + where +
           " (допустимо от " + Text(-limit) + " до " + Text(limit) + ")";
}

// Stores point `i` from its two slots at `bytes`; the reason when a value is refused.
bool CheckPoint(const std::uint8_t* bytes, int i, ScenePoint& point, std::string& reason) {
    point.X = SlotSingle(bytes);
    point.Y = SlotSingle(bytes + kSlotBytes);
    const float values[] = {point.X, point.Y};
    for (int k = 0; k < 2; ++k) {
        // This test has to precede the range test: a NaN compares false with everything, so it
        // would pass the limit check below.
        if (!std::isfinite(values[k])) {
            reason = NotANumber(std::string("координата ") + kPointFields[k] + " точки " +
                                    std::to_string(i),
                                values[k]);
            return false;
        }
        // The limit itself is accepted; only a larger magnitude is refused.
        if (std::fabs(values[k]) > kMaxProjectCoordinate) {
            reason = FarOutside("точка " + std::to_string(i), kPointFields[k], values[k], "поля",
                                kMaxProjectCoordinate);
            return false;
        }
    }
    // Alive has no slot in the file, so it is set here, once both coordinates have passed.
    point.Alive = kTrue;
    return true;
}

// Stores link `j` from its six slots at `bytes`; the reason when a value is refused.
bool CheckLink(const std::uint8_t* bytes, int j, int lastPoint, SceneLink& link,
               std::string& reason) {
    link.P1 = SlotInt16(bytes);
    link.P2 = SlotInt16(bytes + kSlotBytes);
    link.IsMuscle = SlotInt16(bytes + 2 * kSlotBytes);
    // Both ends must index an existing point, 0 to lastPoint. With no points lastPoint is -1, so
    // every link is refused, and the message then says the file has no points instead of giving an
    // empty range.
    for (std::int16_t end : {link.P1, link.P2}) {
        if (end < 0 || end > lastPoint) {
            reason = "связь " + std::to_string(j) + " ссылается на точку " + std::to_string(end) +
                     (lastPoint < 0 ? ", а точек в файле нет"
                                    : ", а точки есть только с 0 по " + std::to_string(lastPoint));
            return false;
        }
    }
    link.MusclePhase = SlotSingle(bytes + 3 * kSlotBytes);
    link.MuscleBias = SlotSingle(bytes + 4 * kSlotBytes);
    link.Stiffness = SlotSingle(bytes + 5 * kSlotBytes);
    const float singles[] = {link.MusclePhase, link.MuscleBias, link.Stiffness};
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(singles[k])) {
            reason = NotANumber(std::string(kLinkSingleFields[k]) + " связи " + std::to_string(j),
                                singles[k]);
            return false;
        }
    }
    // Only phase and bias have a range symmetric about zero, so the loop covers the first two
    // singles. Stiffness runs from 0 up to its limit and gets its own two tests below.
    const float limits[] = {kMaxMusclePhase, kMaxMuscleBias};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(singles[k]) > limits[k]) {
            reason = FarOutside("связь " + std::to_string(j), kLinkSingleFields[k], singles[k],
                                "панели мышц", limits[k]);
            return false;
        }
    }
    if (link.Stiffness < 0) {
        reason =
            "связь " + std::to_string(j) + ": жёсткость = " + Text(link.Stiffness) + " меньше нуля";
        return false;
    }
    if (link.Stiffness > kMaxLinkStiffness) {
        reason = "связь " + std::to_string(j) + ": жёсткость = " + Text(link.Stiffness) +
                 " далеко за пределами ползунка (допустимо от 0 до " + Text(kMaxLinkStiffness) +
                 ")";
        return false;
    }
    link.Alive = kTrue;
    return true;
}

// What ended the reading of the records.
enum class Stop { Complete, Refused, Cut, ReadFailed, Cancelled };

// The reading of the records: where they come from, the bytes read so far (header included) and
// the bytes the header promises.
struct RecordReading {
    RecordSource& source;
    const LoadProgress& progress;
    // Starts at the header's size and grows with each chunk, so it compares directly with `total`
    // for progress and for the message about a cut file.
    std::uint64_t done;
    std::uint64_t total;
    std::string reason; // when Refused
    int error = 0;      // when ReadFailed
};

// Reads every record of `records` a chunk at a time, `check` storing and checking each one, and
// reports progress after each chunk.
template <typename Record, typename Check>
Stop ReadRecordArray(IndexedArray<Record>& records, std::size_t recordBytes, RecordReading& reading,
                     Check check) {
    // 16383 for points and 5461 for links. An empty array skips the loop and counts as complete,
    // without a progress call.
    const std::size_t perChunk = kChunkBytes / recordBytes;
    Record* const first = records.begin();
    const std::size_t count = static_cast<std::size_t>(records.count());
    for (std::size_t index = 0; index < count;) {
        // The last chunk takes what remains: 20000 points are read as 16383 and then 3617.
        const std::size_t n = std::min(count - index, perChunk);
        std::span<const std::uint8_t> chunk;
        if (!reading.source.next(n * recordBytes, chunk, reading.error)) {
            return Stop::ReadFailed;
        }
        // Counted before the length test, so that a cut file is reported with the bytes that
        // really arrived.
        reading.done += chunk.size();
        if (chunk.size() < n * recordBytes) {
            return Stop::Cut; // the file shrank after its length was checked
        }
        for (std::size_t k = 0; k < n; ++k) {
            // The index passed on is the record's number in the whole array, not in the chunk,
            // because the messages quote it.
            if (!check(chunk.data() + k * recordBytes, static_cast<int>(index + k),
                       first[index + k], reading.reason)) {
                return Stop::Refused;
            }
        }
        index += n;
        // Asked only after the chunk's records have passed, so a refused record wins over a
        // cancellation. A false answer after the last chunk still cancels the load.
        if (reading.progress && !reading.progress(reading.done, reading.total)) {
            return Stop::Cancelled;
        }
    }
    return Stop::Complete;
}

// The records of a whole file image, handed out in place.
class ImageSource : public RecordSource {
  public:
    // Keeps a view, not a copy: the image must outlive the source.
    explicit ImageSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool next(std::size_t size, std::span<const std::uint8_t>& chunk, int&) override {
        // When the image runs out the piece is shorter than asked, down to empty, and
        // ReadRecordArray sees that as a cut file. Reading memory cannot fail, hence the constant
        // true.
        chunk = bytes_.first(std::min(size, bytes_.size()));
        bytes_ = bytes_.subspan(chunk.size());
        return true;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

std::string CutShort(std::uint64_t bytes, std::uint64_t needed) {
    return "файл обрывается: в нём " + std::to_string(bytes) + " байт, а по заголовку нужно " +
           std::to_string(needed);
}

} // namespace

LoadResult ReadProjectRecords(const ProjectHeader& header, std::uint64_t available,
                              RecordSource& source, const LoadProgress& progress) {
    LoadResult result;
    // Checked before the arrays are allocated, so their size is bounded by the file's.
    const std::uint64_t total = ProjectFileBytes(header.lastPoint, header.lastLink);
    // `available` is the length of the whole file, header included. Bytes beyond `total` are
    // accepted and never requested from the source.
    if (available < total) {
        result.failure = Failure{CutShort(available, total)};
        return result;
    }
    // The design is made here and handed over only when every record is read and checked, so
    // a refused or cancelled load frees it and leaves the result's design empty.
    ProjectDesign design;
    design.MuscleRate = header.muscleRate;
    try {
        // The arrays get their full size before any reading, since ReadRecordArray writes records
        // into existing elements. Running out of memory here becomes an ordinary failure instead
        // of an exception for the caller.
        design.Points.rebuild(header.lastPoint);
        design.Links.rebuild(header.lastLink);
    } catch (const std::bad_alloc&) {
        result.failure = SystemFailure(ENOMEM);
        return result;
    }

    RecordReading reading{source, progress, kHeaderSlots * kSlotBytes, total, {}, 0};
    // Progress is reported once before the first record, with the header's 24 bytes as done, so a
    // load can be cancelled before the source is used.
    Stop stop = progress && !progress(reading.done, total) ? Stop::Cancelled : Stop::Complete;
    if (stop == Stop::Complete) {
        stop = ReadRecordArray(design.Points, kPointBytes, reading, CheckPoint);
    }
    if (stop == Stop::Complete) {
        // Links follow the points in the source, so this order is fixed. The lambda supplies
        // lastPoint, which CheckLink needs and the common `check` signature lacks.
        stop = ReadRecordArray(
            design.Links, kLinkBytes, reading,
            [&](const std::uint8_t* bytes, int j, SceneLink& link, std::string& reason) {
                return CheckLink(bytes, j, header.lastPoint, link, reason);
            });
    }
    Failure why;
    switch (stop) {
    case Stop::Complete:
        result.design = std::move(design);
        return result;
    case Stop::Refused:
        why.reason = reading.reason;
        break;
    case Stop::Cut:
        // Uses the bytes actually received, because `available` had already passed the size check
        // and would contradict the message.
        why.reason = CutShort(reading.done, total);
        break;
    case Stop::ReadFailed:
        why = SystemFailure(reading.error);
        break;
    case Stop::Cancelled:
        // A cancellation sets the flag as well as a failure, so callers can tell it from a damaged
        // file.
        result.cancelled = true;
        why.reason = "загрузка отменена";
        break;
    }
    result.failure = why;
    return result;
}

LoadResult ParseProjectImage(std::span<const std::uint8_t> bytes) {
    SlotReader reader(bytes);
    const HeaderCheck check = CheckProjectHeader(reader);
    if (!check) {
        LoadResult result;
        result.failure = *check.failure;
        return result;
    }
    // Reached only with an accepted header, as subspan needs at least those 24 bytes to be
    // present. The full size is passed on below because `total` counts the header too.
    ImageSource source(bytes.subspan(kHeaderSlots * kSlotBytes));
    return ReadProjectRecords(check.header, bytes.size(), source, {});
}

LoadResult ParseProject(std::span<const std::uint8_t> bytes, const std::string& displayName) {
    LoadResult result = ParseProjectImage(bytes);
    if (!result.ok()) {
        // ParseProjectImage gives the bare reason; the file's name is added only here.
        result.failure = LoadFailure(displayName, *result.failure);
    }
    return result;
}

std::vector<std::uint8_t> SerializeDesignImage(const IndexedArray<ScenePoint>& points,
                                               const IndexedArray<SceneLink>& links,
                                               float muscleRate) {
    // Sized in advance by the same formula the reader checks against, and zero-filled. The upper
    // indices go out as singles, which hold whole numbers exactly up to 2^24.
    std::vector<std::uint8_t> bytes(ProjectFileBytes(points.upper(), links.upper()), 0);
    SlotWriter writer(bytes);
    writer.single(static_cast<float>(points.upper()));
    writer.single(static_cast<float>(links.upper()));
    writer.single(muscleRate);
    for (const ScenePoint& point : points) {
        writer.single(point.X);
        writer.single(point.Y);
    }
    for (const SceneLink& link : links) {
        // The slot order must stay that of CheckLink: two ends, the muscle flag, phase, bias,
        // stiffness.
        writer.int16(link.P1);
        writer.int16(link.P2);
        writer.int16(link.IsMuscle);
        writer.single(link.MusclePhase);
        writer.single(link.MuscleBias);
        writer.single(link.Stiffness);
    }
    // Catches, in builds with assertions, a field added to or dropped from the loops without a
    // matching change in the slot counts.
    assert(writer.slots() * kSlotBytes == bytes.size());
    return bytes;
}

std::vector<std::uint8_t> SerializeProject(const Scene& scene) {
    return SerializeDesignImage(scene.design.Points, scene.design.Links, scene.design.MuscleRate);
}

void InstallDesign(Scene& scene, ProjectDesign design) {
    // The design is taken by value, so its arrays can be moved into the scene without copying the
    // records. Other fields of the scene keep their values.
    scene.design.Points = std::move(design.Points);
    scene.design.Links = std::move(design.Links);
    scene.design.MuscleRate = design.MuscleRate;
}

std::string ProjectFileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "a/b.sv2" gives "b.sv2"; a path without a slash is returned whole, and one ending in a slash
    // gives an empty title.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CaptionForFile(const std::string& title) {
    return title + " - Брусвит";
}
