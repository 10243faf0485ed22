#include "platform/core/FilePaths.h"

#include <algorithm>

namespace varnelio {

bool IsPathDelimiter(char c) {
    return c == '/';
}

namespace {

std::size_t ExtensionStart(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.') {
            return i;
        }
        if (IsPathDelimiter(path[i])) {
            break;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string ExtractFileExt(std::string_view path) {
    const std::size_t dot = ExtensionStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ExtractFilePath(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsPathDelimiter(path[i])) {
            return std::string(path.substr(0, i + 1));
        }
    }
    return {};
}

std::string ChangeFileExt(std::string_view path, std::string_view ending) {
    const std::size_t dot = ExtensionStart(path);
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += ending;
    return result;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return result;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

} // namespace varnelio
