#pragma once

// Why a call failed, the one way every fallible call of the program says it: a reason as the
// user is told it and the system error behind it where there is one. Failures are values; a
// result either holds one or worked.

#include <optional>
#include <string>

struct Failure {
    // In the program's language, worded by whoever reports it: a clause ("нет прав доступа") or
    // a whole message naming the file. The runner's own texts, and the encoders' that it prints,
    // are still English.
    std::string reason;
    // The errno value behind it; 0 when the failure is not the system's.
    int error = 0;
};

// The failure of a system call that set errno to `error`, with SystemErrorText's reason;
// `creating` when a file was being made.
Failure SystemFailure(int error, bool creating = false);

// The result of a call that has nothing else to give: its failure, or none when it worked.
// Results that carry a value derive from it, so that every one reads the same way:
//   if (!result) Show(result.failure->reason);
struct Outcome {
    std::optional<Failure> failure;

    bool ok() const { return !failure.has_value(); }
    explicit operator bool() const { return ok(); }
};
