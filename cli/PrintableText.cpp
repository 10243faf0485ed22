/*
 * Writes text out for one line of output, in one or two passes. IsPrintable looks for anything
 * that needs escaping, and when there is nothing the text is copied unchanged, backslashes
 * included. Otherwise PrintableText rebuilds it piece by piece. Both rely on PrintableCharacter,
 * where a length of 0 marks a byte that cannot be shown as it is.
 */
#include "cli/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace varnelio {

namespace {

// The length of the valid UTF-8 character at the start of `text` that is not a control
// character, or 0.
std::size_t PrintableCharacter(std::string_view text) {
    // `text` must not be empty: its first byte is read before any size check.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are left out here and the
    // overlong test below needs no case for length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9, "é".
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1 = code >= 0x80 && code <= 0x9F;
    return overlong || surrogate || c1 || code > 0x10FFFF ? 0 : length;
}

bool IsPrintable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // Most paths are plain ASCII: a line of a million in a dry run checks each of their bytes.
        if (const auto byte = static_cast<std::uint8_t>(text[at]); byte >= 0x20 && byte < 0x7F) {
            ++at;
            continue;
        }
        const std::size_t length = PrintableCharacter(text.substr(at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

} // namespace

std::string PrintableText(std::string_view text) {
    if (IsPrintable(text)) {
        return std::string(text);
    }
    std::string printed;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = PrintableCharacter(text.substr(at));
        if (length > 0) {
            // Backslashes are doubled only in text that is being escaped, so a real backslash
            // followed by "n" cannot be mistaken for a line feed.
            printed += text[at] == '\\' ? std::string_view("\\\\") : text.substr(at, length);
            at += length;
            continue;
        }
        switch (text[at]) {
        case '\n':
            printed += "\\n";
            break;
        case '\r':
            printed += "\\r";
            break;
        case '\t':
            printed += "\\t";
            break;
        default: {
            char hex[5];
            // Four characters and the closing NUL fill `hex`; without the uint8_t cast a negative
            // char would widen to ffffffXX and be cut short.
            std::snprintf(hex, sizeof hex, "\\x%02x",
                          static_cast<unsigned>(static_cast<std::uint8_t>(text[at])));
            printed += hex;
        }
        }
        // Only the refused byte is passed over, so what follows a broken sequence is still read:
        // E9 41 prints as \xe9A.
        ++at;
    }
    return printed;
}

} // namespace varnelio
