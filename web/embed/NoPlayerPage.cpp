/*
 * Supplies an empty page, so callers get a zero-length view.
 */
#include "BuiltPlayerPage.h"

std::string_view BuiltPlayerPage() {
    return {};
}
