#pragma once

// The three header slots of a project file and the checks that need nothing but them.

#include "ProjectSlots.h"

#include <cstddef>
#include <string>

struct ProjectHeader {
    int lastPoint = -1;
    int lastLink = -1;
    float muscleRate = 0;
};

struct HeaderCheck {
    bool ok = false;
    std::string reason; // Russian, when not ok
    ProjectHeader header;
};

// Checks the counts and the rate; the file length is checked by the caller against
// ProjectFileBytes(lastPoint, lastLink).
HeaderCheck CheckProjectHeader(SlotReader& reader);

// The message of a refused load: "Не удалось открыть проект «name»: reason."
std::string LoadFailureMessage(const std::string& name, const std::string& reason);
