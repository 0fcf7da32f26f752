#pragma once

// A file that replaces its target only once it is complete. The bytes go to a temporary file
// beside the target; Commit renames it over the target, Discard (or destruction without a
// Commit) removes it, so the target is always either the whole new file or what it was before.
//
// Every file the program writes goes through it, with one set of rules: a symbolic link is
// written through, so the link stays and the file it names is replaced; only a regular file is
// replaced, and a missing one made, so a folder, a device, a FIFO or a socket is refused before
// anything is made, and so is a file the user cannot write or one made read-only (no write
// permission for anyone, which even root is held to); the new file keeps the permissions of the
// file it replaces. Only how hard it is flushed, and whether a new file is private, is the
// caller's choice. The temporary file is removed by the signals TemporaryFiles.h names, and one
// that a killed run left is removed by a later write to the folder.

#include "Failure.h"

#include <cstddef>
#include <optional>
#include <string>

class AtomicFile {
  public:
    enum class Durability {
        // Closed and renamed: a power cut soon after may lose the new file. For what is cheap to
        // write again (frames, animations), where a flush per file would cost more than it saves.
        Quick,
        // Flushed to the disk before the rename, and the folder flushed after it, so the new file
        // survives a power cut once Commit returns. For the user's designs.
        Durable,
    };

    enum class Access {
        // A new file gets the default permissions (0666 less the umask).
        Default,
        // The file is the user's alone (0600), new or replaced, whatever the umask: for what
        // holds the user's unsaved work in a folder others may read.
        Private,
    };

    // Why `target` cannot be written by Open, as an errno value, or 0 when it can: the rules
    // above, and a folder that is missing or cannot be written. Callers check their outputs
    // with it before long work, so that a run is refused before it starts.
    static int Refusal(const std::string& target);

    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for `target`; false, with the reason, when the target is
    // refused or the file cannot be made. A file still open is discarded first.
    bool Open(const std::string& target, Durability durability = Durability::Quick,
              Access access = Access::Default);
    // Appends the bytes; false once any write has failed (a full disk, a size limit), with the
    // reason kept. Writes after a failure do nothing.
    bool Write(const void* data, std::size_t size);
    // Closes the temporary file and renames it to the target; on any failure, now or earlier,
    // removes it instead and returns false.
    bool Commit();
    // Closes and removes the temporary file, if there is one.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // The target as Open was given it (not the file a link there names).
    const std::string& Target() const { return target_; }
    // Why the last Open, Write or Commit failed, none while all went well: the errno value and
    // the system's own message for it (strerror), as the runner prints it; SystemFailure gives
    // the program's reason for the same error.
    const std::optional<Failure>& LastFailure() const { return failure_; }

  private:
    bool OpenFailed(int error);
    // Forgets the temporary file, renamed or removed.
    void Unlist();
    void Fail(int error);

    int fd_ = -1;
    std::optional<Failure> failure_; // the first, when writes go on failing
    Durability durability_ = Durability::Quick;
    std::string target_;
    std::string destination_; // the file the rename replaces: the target, a link resolved
    std::string temporary_;
    int listed_ = -1; // the temporary's slot in TemporaryFiles' table
};
