/*
 * Builds JSON text by appending to one string, with no document tree in between. Each member
 * method has Key write the comma, the name and the colon, then appends its value and returns the
 * object so that calls can be chained. Names and text values go through AppendJsonText, which
 * escapes valid UTF-8 itself and leaves the rest to nlohmann. The closing brace is added only to
 * the copy that Written or Line returns.
 */
#include "cli/JsonObject.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace varnelio {

void AppendJsonText(std::string& out, std::string_view text) {
    if (!IsValidUtf8(text)) {
        // nlohmann's own replacement, byte for byte as before.
        out +=
            nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kDigits[byte >> 4];
                out += kDigits[byte & 15];
            } else {
                // Bytes from 0x80 up are copied as they are, since the whole text was found to be
                // valid UTF-8 above.
                out += c;
            }
        }
    }
    out += '"';
}

std::string JsonArray(std::span<const std::string> values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += i > 0 ? "," : "";
        out += values[i];
    }
    return out + "]";
}

void JsonObject::Key(std::string_view key) {
    // text_ starts as "{", so a size above 1 means that a member is already there and needs a
    // comma after it.
    if (text_.size() > 1) {
        text_ += ',';
    }
    AppendJsonText(text_, key);
    text_ += ':';
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonText(text_, value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, std::int64_t value) {
    Key(key);
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no final NUL, so
    // the length comes from end.ptr.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, end.ptr);
    return *this;
}

// A NaN or an infinity is written as null, because JSON has no number for it.
JsonObject& JsonObject::Decimal(std::string_view key, double value) {
    Key(key);
    // nlohmann's own writing of a double (its shortest digits, "5.0" for a whole number).
    text_ += nlohmann::json(value).dump();
    return *this;
}

JsonObject& JsonObject::Boolean(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
    return *this;
}

// The value is neither quoted, escaped nor checked: the caller must pass complete JSON, or the
// whole line becomes unreadable.
JsonObject& JsonObject::Json(std::string_view key, std::string_view json) {
    Key(key);
    text_ += json;
    return *this;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t point = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            point = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            point = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            point = byte & 0x07;
        } else {
            // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 would start overlong
            // forms, and 0xF5 and up would pass U+10FFFF.
            return false;
        }
        // The text ends in the middle of a character; this also keeps the loop below from reading
        // past the end.
        if (i + static_cast<std::size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82, then to 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

} // namespace varnelio
