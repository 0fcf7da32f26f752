#pragma once

// The reason a result's failure gives, empty when there is none: for the tests that print or
// search a result's text whether or not the call failed.

#include "base/Failure.h"

#include <optional>
#include <string>

inline std::string ReasonOf(const std::optional<Failure>& failure) {
    return failure ? failure->reason : std::string();
}
