#pragma once

// A design as a compact text for a link (the browser page keeps it in its address after "#d="):
// the compact JSON form (WriteDesignJson with `compact`) in base64url without padding, so that
// only letters, digits, "-" and "_" appear. The reader refuses a text longer than
// kMaxDesignLinkChars or with any other character before it decodes anything, then reads the JSON
// as a file's, with the same checks.

#include "DesignJson.h"

#include <cstddef>
#include <string>
#include <string_view>

// 8 Mi characters, 6 MiB of JSON: about 80,000 links, beyond what an address bar should carry.
inline constexpr std::size_t kMaxDesignLinkChars = std::size_t{1} << 23;

// The link text of a design; the writer's refusals, and one for a design whose text would be
// longer than kMaxDesignLinkChars.
JsonText DesignLinkText(const JsonDesign& design);

// Reads a link text; a refusal reads "Не удалось открыть ссылку на проект: ...".
JsonLoadResult ParseDesignLink(std::string_view text);
