#pragma once

// The three header slots of a project file and the checks that need nothing but them.

#include "ProjectSlots.h"
#include "base/Failure.h"

#include <cstddef>
#include <string>

struct ProjectHeader {
    int lastPoint = -1;
    int lastLink = -1;
    float muscleRate = 0;
};

// A refused header's failure reason is Russian, without the file's name.
struct HeaderCheck : Outcome {
    ProjectHeader header;
};

// Checks the counts and the rate; the file length is checked by the caller against
// ProjectFileBytes(lastPoint, lastLink).
HeaderCheck CheckProjectHeader(SlotReader& reader);

// The failure of a refused load: "Не удалось открыть проект «name»: why." with why's error.
Failure LoadFailure(const std::string& name, const Failure& why);
