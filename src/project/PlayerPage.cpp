/*
 * Embeds a design in a ready-made web page and saves the result. The page text is split at a mark,
 * and a script element carrying the design as text takes the mark's place. An empty page text
 * signals a page without the mark, and the saving step turns it into a failure before it touches
 * the target path.
 */
#include "PlayerPage.h"

#include "DesignLink.h"
#include "ProjectFile.h"
#include "base/AtomicFile.h"

#include <cstdint>
#include <vector>

namespace {

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes make 24 bits, cut into four 6-bit digits. Testing i + 2 < size, not i < size -
    // 2, keeps the unsigned arithmetic from wrapping on inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    // One byte left over fills two digits: 0xFF gives 63 and 48, so "/w==".
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

// The name as the text of an attribute.
std::string AttributeText(const std::string& name) {
    std::string out;
    // A single pass over the input, so the '&' of an inserted entity is not escaped again.
    for (const char c : name) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string PlayerPageWithDesign(std::string_view page, const Scene& scene,
                                 const PanelSettings& settings, const std::string& name) {
    const std::size_t mark = page.find(kPlayerPageDesignMark);
    if (mark == std::string_view::npos) {
        return {};
    }
    // Both forms are letters, digits and "+/=-_" only, safe inside the element.
    const JsonText link = DesignLinkText(JsonDesignOf(scene, settings));
    // data-form names the encoding used. The fallback is built from the scene alone and so carries
    // no panel settings.
    const std::string form = link ? "link" : "sv2";
    const std::string design = link ? link.text : Base64(SerializeProject(scene));
    std::string out;
    out.reserve(page.size() + design.size() + 256);
    out.append(page.substr(0, mark));
    out += "<script id=\"brusvit-design\" type=\"text/plain\" data-form=\"" + form +
           "\" data-name=\"" + AttributeText(name) + "\">" + design + "</script>";
    out.append(page.substr(mark + kPlayerPageDesignMark.size()));
    return out;
}

Outcome SavePlayerPage(const std::string& path, std::string_view page, const Scene& scene,
                       const PanelSettings& settings, const std::string& name) {
    const std::string prefix = "Не удалось сохранить веб-страницу «" + path + "»: ";
    const std::string text = PlayerPageWithDesign(page, scene, settings, name);
    if (text.empty()) {
        return {Failure{prefix + "программа собрана без веб-проигрывателя (нужен emscripten)."}};
    }
    AtomicFile file;
    // The chain stops at the first step that fails, and LastFailure is dereferenced only then.
    if (!file.Open(path, AtomicFile::Durability::Durable) ||
        !file.Write(text.data(), text.size()) || !file.Commit()) {
        const Failure& why = *file.LastFailure();
        return {Failure{prefix + why.reason + ".", why.error}};
    }
    return {};
}
