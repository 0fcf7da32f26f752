#pragma once

// Reading the records that follow a checked header, shared by the reader of file images and the
// reader of files: the records come from a source a chunk at a time and go straight into the
// design's arrays, each value checked as it is stored.

#include "ProjectFile.h"
#include "ProjectHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The bytes after the header, in order.
class RecordSource {
  public:
    virtual ~RecordSource() = default;
    // The next `size` bytes, fewer only where the source ends. False, with `error` an errno
    // value, when reading fails.
    virtual bool next(std::size_t size, std::span<const std::uint8_t>& chunk, int& error) = 0;
};

// The records `header` announces, read from `source` into a new design. `available` is the
// length of the whole file, header included; a file shorter than the header promises is refused
// before anything is allocated. A failure's reason is the bare clause ("файл обрывается: ..."),
// which the caller puts into its own message (LoadFailure); `progress` may be empty.
LoadResult ReadProjectRecords(const ProjectHeader& header, std::uint64_t available,
                              RecordSource& source, const LoadProgress& progress);

// A whole file image read and checked as ParseProject does, with the bare clause as the reason,
// for callers that word their own message (a part on the clipboard).
LoadResult ParseProjectImage(std::span<const std::uint8_t> bytes);

// The file image of these records and muscle rate, as SerializeProject writes a design's.
std::vector<std::uint8_t> SerializeDesignImage(const IndexedArray<ScenePoint>& points,
                                               const IndexedArray<SceneLink>& links,
                                               float muscleRate);
