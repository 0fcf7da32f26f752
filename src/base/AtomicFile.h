#pragma once

// A file that replaces its target only once it is complete. The bytes go to a temporary file
// beside the target; Commit renames it over the target, Discard (or destruction without a
// Commit) removes it, so the target is always either the whole new file or what it was before.

#include <cstddef>
#include <string>

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for `target`; false, with the reason, when it cannot be made.
    // A file still open is discarded first.
    bool Open(const std::string& target);
    // Appends the bytes; false once any write has failed (a full disk, a size limit), with the
    // reason kept. Writes after a failure do nothing.
    bool Write(const void* data, std::size_t size);
    // Closes the temporary file and renames it to the target; on any failure, now or earlier,
    // removes it instead and returns false.
    bool Commit();
    // Closes and removes the temporary file, if there is one.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Target() const { return target_; }
    // Why the last Open, Write or Commit failed: the system's message.
    const std::string& Reason() const { return reason_; }
    // Its errno value, 0 when the failure was not the system's.
    int Error() const { return error_; }

  private:
    void Fail(int error);

    int fd_ = -1;
    int error_ = 0; // the first errno of a failed write
    std::string target_;
    std::string temporary_;
    std::string reason_;
};
