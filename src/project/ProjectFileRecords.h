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
// before anything is allocated. Messages name `displayName`; `progress` may be empty.
LoadResult ReadProjectRecords(const ProjectHeader& header, std::uint64_t available,
                              RecordSource& source, const std::string& displayName,
                              const LoadProgress& progress);
