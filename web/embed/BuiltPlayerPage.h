#pragma once

// The browser player's one-file page as this build made it, embedded in the program; empty when
// the build had no emscripten.

#include <string_view>

std::string_view BuiltPlayerPage();
