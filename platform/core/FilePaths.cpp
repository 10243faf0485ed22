/*
 * Splits, joins and changes paths as plain text, without looking at the disk. Each cut is found by
 * scanning back from the end, and IsPathDelimiter alone decides where such a scan sees a folder
 * end.
 */
#include "platform/core/FilePaths.h"

#include <algorithm>

namespace varnelio {

bool IsPathDelimiter(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

std::size_t LastPathDelimiter(std::string_view path) {
    // The index is tested before it is lowered, so an unsigned i reaches 0 without wrapping and an
    // empty path skips the loop.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsPathDelimiter(path[i])) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Both parts are views into the caller's text, which must outlive them.
std::pair<std::string_view, std::string_view> SplitFolderAndName(std::string_view path) {
    const std::size_t last = LastPathDelimiter(path);
    if (last == std::string_view::npos) {
        return {"", path};
    }
    bool root = last == 0;
#if defined(_WIN32)
    // "C:name", "C:\\name".
    root = root || path[last] == ':' || (last == 2 && path[1] == ':');
#endif
    // "/photos/a.jpg" gives "/photos", but "/a.jpg" gives "/", since dropping that delimiter would
    // leave no folder at all.
    return {path.substr(0, root ? last + 1 : last), path.substr(last + 1)};
}

namespace {

std::size_t ExtensionStart(std::string_view path) {
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.') {
            return i;
        }
        // Stopping here keeps a dot in a folder's name from passing for an extension.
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
    // "a.b.jpg" with "_web.jpg" becomes "a.b_web.jpg"; a path without an extension just gets the
    // ending appended.
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += ending;
    return result;
}

char PathSeparatorFor([[maybe_unused]] std::string_view folder) {
#if defined(_WIN32)
    const std::size_t last = folder.find_last_of("/\\");
    return last != std::string_view::npos ? folder[last] : '/';
#else
    return '/';
#endif
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gets no delimiter, which would turn a relative name into one at the root.
    if (!path.empty() && !IsPathDelimiter(path.back())) {
        path += PathSeparatorFor(folder);
    }
    return path += name;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string result(text);
    // Bytes outside a to z stay as they are, so UTF-8 letters survive and the locale plays no
    // part.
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
