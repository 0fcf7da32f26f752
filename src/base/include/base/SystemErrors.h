#pragma once

// The reasons, in the program's language, shown for the system errors a user can meet when a
// file is read or written: one table for the project files, the frames and the animations.

#include <string>

// The reason for errno value `error`; `creating` when a file was being made, where a missing
// name means a missing folder.
std::string SystemErrorText(int error, bool creating);
