#pragma once

// The text a JSON reader reads, as RapidJSON's input stream: a chunk at a time from a source (a
// whole text in memory is one chunk), counting lines and columns for the messages, stopping at a
// NUL byte, at the length limit, or when the progress callback says so. Each stop shows as the
// end of the text to the parser, and the stream says which it was.

#include "DesignJson.h"
#include "ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class JsonChunkSource {
  public:
    virtual ~JsonChunkSource() = default;
    // The next bytes (none at the end); false, with an errno value, when reading fails.
    virtual bool Next(std::span<const char>& chunk, int& error) = 0;
};

class JsonStream {
  public:
    using Ch = char;

    enum class Stop { None, Nul, TooLong, ReadFailed, Cancelled };

    // `total` is the length the caller expects, for progress; `limit` the most bytes taken.
    JsonStream(JsonChunkSource& source, std::uint64_t total, std::uint64_t limit,
               const LoadProgress& progress)
        : source_(source), total_(total), limit_(limit), progress_(progress) {}

    Ch Peek() {
        if (cur_ == end_ && !Fill()) {
            return '\0';
        }
        if (*cur_ == '\0') {
            stop_ = Stop::Nul;
        }
        return *cur_;
    }
    Ch Take() {
        const Ch c = Peek();
        if (c == '\0') {
            return c;
        }
        ++cur_;
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return c;
    }
    std::size_t Tell() const { return static_cast<std::size_t>(before_ + (cur_ - begin_)); }

    // Only for in-place parsing, which the reader does not use.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    Stop stopped() const { return stop_; }
    int error() const { return error_; }
    // Whether the whole source has been read (the parser stopped at its true end).
    bool AtEnd() const { return atEnd_ && cur_ == end_; }
    std::uint64_t line() const { return line_; }
    std::uint64_t column() const { return column_; }

  private:
    bool Fill() {
        if (stop_ != Stop::None || atEnd_) {
            return false;
        }
        before_ += static_cast<std::uint64_t>(end_ - begin_);
        std::span<const char> chunk;
        if (!source_.Next(chunk, error_)) {
            stop_ = Stop::ReadFailed;
            return false;
        }
        if (chunk.empty()) {
            atEnd_ = true;
            begin_ = cur_ = end_ = nullptr;
            return false;
        }
        if (before_ + chunk.size() > limit_) {
            stop_ = Stop::TooLong;
            return false;
        }
        begin_ = cur_ = chunk.data();
        end_ = begin_ + chunk.size();
        if (progress_ && !progress_(before_ + chunk.size(), total_)) {
            stop_ = Stop::Cancelled;
            return false;
        }
        return true;
    }

    JsonChunkSource& source_;
    std::uint64_t total_;
    std::uint64_t limit_;
    const LoadProgress& progress_;
    const char* begin_ = nullptr;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t before_ = 0; // bytes of the chunks before the current one
    std::uint64_t line_ = 1;
    std::uint64_t column_ = 1;
    Stop stop_ = Stop::None;
    int error_ = 0;
    bool atEnd_ = false;
};

// Reads the JSON form (or a foreign spring model) from `stream` into a new design; the reason of
// a refusal is the bare clause with its place, for the caller's LoadFailure.
JsonLoadResult ReadDesignJson(JsonStream& stream);

// The same for a whole text in memory.
JsonLoadResult ReadDesignJsonText(std::string_view text);
