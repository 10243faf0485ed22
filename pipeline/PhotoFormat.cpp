/*
 * Matches a path to a row of a format table by its lower-cased extension alone, never by content;
 * the first matching row wins, and null means that none matched.
 */
#include "PhotoFormat.h"

#include "FilePaths.h"

namespace varnelio {

bool HasExtensionOf(std::string_view path, const PhotoFormat& format) {
    const std::string extension = LowerCaseAscii(ExtractFileExt(path));
    for (const std::string_view candidate : format.extensions) {
        if (extension == candidate) {
            return true;
        }
    }
    return false;
}

const PhotoFormat* FindPhotoFormat(std::span<const PhotoFormat* const> formats, std::string_view path) {
    for (const PhotoFormat* format : formats) {
        if (HasExtensionOf(path, *format)) {
            return format;
        }
    }
    return nullptr;
}

} // namespace varnelio
