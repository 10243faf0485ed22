#pragma once
// One JSON object written straight into its text, member after member, as nlohmann's compact dump
// writes it (the --json lines are written a million times in a run over a long list, where
// building a document first cost more than the run's own work).
//
//   JsonObject object;
//   object.Text("type", "photo").Number("width", 600).Object("before", inner);
//   out << object.Line();   // {"type":"photo","width":600,"before":{...}} and a line feed
//
// A text that is not valid UTF-8 is written with U+FFFD in place of what is not, as nlohmann's
// replacing dump writes it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnelio {

class JsonObject {
public:
    JsonObject& Text(std::string_view key, std::string_view value);
    JsonObject& Number(std::string_view key, std::int64_t value);
    JsonObject& Decimal(std::string_view key, double value);
    JsonObject& Boolean(std::string_view key, bool value);
    // A value already written: an object or an array.
    JsonObject& Json(std::string_view key, std::string_view json);

    // "{...}"
    std::string Written() const { return text_ + "}"; }
    // "{...}" and a line feed.
    std::string Line() const { return text_ + "}\n"; }

private:
    void Key(std::string_view key);

    std::string text_ = "{";
};

// A JSON string: quoted, escaped, invalid UTF-8 replaced.
void AppendJsonText(std::string& out, std::string_view text);

// "[a,b]" of values already written.
std::string JsonArray(std::span<const std::string> values);

bool IsValidUtf8(std::string_view text);

} // namespace varnelio
