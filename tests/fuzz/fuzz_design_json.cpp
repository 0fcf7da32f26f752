// libFuzzer target for the JSON reader, the link form's reader and the foreign model's mapping.
// Besides not crashing: a refusal gives a reason and leaves nothing loaded; an accepted text
// writes back (every value the reader accepts, the writer can hold), reads again to the same
// design and writes again to the same text; the link form of it reads back to the same text.

#include "project/DesignJson.h"
#include "project/DesignLink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void CheckRefusal(const JsonLoadResult& read) {
    if (!read.ok()) {
        Check(!read.failure->reason.empty());
        Check(read.design.Points.count() == 0 && read.design.Links.count() == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRefusal(ParseDesignLink(text));
    const JsonLoadResult read = ParseDesignJson(text, "fuzz.json");
    CheckRefusal(read);
    if (!read.ok()) {
        return 0;
    }
    const JsonText written = WriteDesignJson({read.design, read.Polygon, read.settings});
    Check(written.ok());
    const JsonLoadResult again = ParseDesignJson(written.text, "fuzz.json");
    Check(again.ok());
    const JsonText rewritten = WriteDesignJson({again.design, again.Polygon, again.settings});
    Check(rewritten.ok() && rewritten.text == written.text);
    const JsonText link = DesignLinkText({again.design, again.Polygon, again.settings});
    if (link.ok()) {
        const JsonLoadResult fromLink = ParseDesignLink(link.text);
        Check(fromLink.ok());
        Check(WriteDesignJson({fromLink.design, fromLink.Polygon, fromLink.settings}).text ==
              written.text);
    }
    return 0;
}
