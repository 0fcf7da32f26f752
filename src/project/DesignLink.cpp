/*
 * Turns a design into base64url text for a link, and such text back into a design. Writing makes
 * the JSON first, checks how long the link would be and only then encodes it, without padding.
 * Reading checks length, alphabet and tail, decodes the bytes and hands them to the ordinary JSON
 * reader, so the rules of the design itself are checked there. Both directions share one length
 * limit, and the reading side wraps its refusals in the same sentence.
 */
#include "DesignLink.h"

#include "JsonStream.h"

#include <cstdint>
#include <string>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 6-bit value of a base64url character, -1 for any other.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '-' ? 62 : c == '_' ? 63 : -1;
}

std::string Encode(std::string_view bytes) {
    std::string text;
    // The length is 4/3 of the byte count rounded up: 1 byte gives 2 characters, 2 give 3, and 3
    // give 4.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t word = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                   static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                   static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text += kAlphabet[word >> shift & 63];
        }
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t word = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) {
            word |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        // One or two left-over bytes make one character more than their count, with zero bits
        // filling the last. The single byte "A" (0x41) becomes 16 and 16, so "QQ".
        for (std::size_t k = 0; k <= rest; ++k) {
            text += kAlphabet[word >> (18 - 6 * k) & 63];
        }
    }
    return text;
}

Failure LinkFailure(const std::string& why) {
    return {"Не удалось открыть ссылку на проект: " + why + "."};
}

} // namespace

JsonText DesignLinkText(const JsonDesign& design) {
    JsonText json = WriteDesignJson(design, true);
    if (!json) {
        return json;
    }
    JsonText link;
    // This is the padded length, never less than what Encode makes (4 bytes count as 8 characters
    // but give 6), so a text that passes also fits the limit in ParseDesignLink.
    if ((json.text.size() + 2) / 3 * 4 > kMaxDesignLinkChars) {
        link.failure = Failure{"проект слишком велик для ссылки"};
        return link;
    }
    link.text = Encode(json.text);
    return link;
}

JsonLoadResult ParseDesignLink(std::string_view text) {
    JsonLoadResult result;
    const auto refuse = [&](const std::string& why) {
        result.failure = LinkFailure(why);
        return std::move(result);
    };
    if (text.size() > kMaxDesignLinkChars) {
        return refuse("она длиннее " + std::to_string(kMaxDesignLinkChars) + " символов");
    }
    if (text.empty()) {
        return refuse("она пуста");
    }
    // A lone character after full groups of four carries 6 bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return refuse("она обрывается");
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (SextetOf(text[i]) < 0) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const std::string shown = c >= 0x20 && c < 0x7F ? "«" + std::string(1, text[i]) + "»"
                                                            : "с кодом " + std::to_string(c);
            return refuse("недопустимый символ " + shown + " на позиции " + std::to_string(i + 1));
        }
    }
    std::string json;
    json.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t word = 0;
    int bits = 0;
    for (const char c : text) {
        // Older bits fall off the top of the unsigned word harmlessly: fewer than 8 are still
        // waiting after each step.
        word = word << 6 | static_cast<std::uint32_t>(SextetOf(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            json += static_cast<char>(word >> bits & 0xFF);
        }
    }
    // The bits past the last whole byte are zero in a text the writer made.
    if ((word & ((1u << bits) - 1)) != 0) {
        // "QQ" leaves 0000 and is read, while "QR" leaves 0001 and is refused; otherwise both
        // would decode to the same byte.
        return refuse("её последний символ не может стоять в конце");
    }
    JsonLoadResult parsed = ReadDesignJsonText(json);
    if (!parsed) {
        return refuse(parsed.failure->reason);
    }
    parsed.json = true;
    return parsed;
}
