/*
 * Turns a dialog's filter text into rows by cutting it twice: at "|" into fields, then each second
 * field at ";" into patterns.
 */
#include "platform/core/FileDialogRequests.h"

namespace varnelio {

namespace {

// Empty parts are kept, so "a;;b" gives three.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace

std::vector<TFilterRow> ParseFilter(const std::string& filter) {
    std::vector<TFilterRow> rows;
    if (filter.empty()) {
        return rows;
    }
    const std::vector<std::string> fields = Split(filter, '|');
    // "Photos|*.jpg|All" has three fields: i = 0 makes a row, i = 2 stops.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        rows.push_back({fields[i], Split(fields[i + 1], ';')});
    }
    return rows;
}

} // namespace varnelio
