/*
 * Answers default-program lookups from a table in memory. SetDefault logs each choice and updates
 * the table, so later lookups return it.
 */
#include "tests/platform/qt/FakeSeams.h"

namespace varnelio::test {

std::string RecordingDefaultOpeners::DefaultFor(const std::string& type) {
    const auto found = Defaults.find(type);
    // A type without an entry gives an empty string, and the lookup adds nothing to the table.
    return found != Defaults.end() ? found->second : std::string();
}

void RecordingDefaultOpeners::SetDefault(const std::string& type, const std::string& desktopFileName) {
    Chosen.emplace_back(type, desktopFileName);
    Defaults[type] = desktopFileName;
}

} // namespace varnelio::test
