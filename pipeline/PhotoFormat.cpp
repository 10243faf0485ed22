/*
 * Matches a file to a row of a format table by its extension, its first bytes or both, and words
 * the refusal for a file that fits none. The searches walk the caller's table in order and return
 * its own pointers or null, so the rows must outlive the result. Nothing is kept between calls.
 */
#include "pipeline/PhotoFormat.h"

#include "platform/core/FilePaths.h"
#include "platform/core/FileStreams.h"

namespace varnelio {

void CheckPhotoHead(std::FILE* file, const PhotoFormat& format) {
    const FileHead head = ReadStreamHead(file, kPhotoHeadBytes);
    format.checkHead(head.bytes, head.size);
}

bool HasExtensionOf(std::string_view path, const PhotoFormat& format) {
    // Only the path is lowered, so a table extension holding a capital would never match.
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

const PhotoFormat* FindPhotoFormatOfContent(std::span<const PhotoFormat* const> formats,
                                            std::span<const std::uint8_t> head, std::string_view path) {
    const PhotoFormat* named = FindPhotoFormat(formats, path);
    // The name gives priority, not proof: PNG content named photo.jpg fails the JPEG signature and
    // goes on to the scan below.
    if (named != nullptr && named->hasSignature(head)) {
        return named;
    }
    for (const PhotoFormat* format : formats) {
        if (format->hasSignature(head)) {
            return format;
        }
    }
    return nullptr;
}

EInvalidGraphic NotAPhoto(std::span<const PhotoFormat* const> formats, bool empty) {
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // With two formats, i = 1 is already the last, giving "JPEG ou BMP" without a comma.
        names += (i == 0 ? "" : i + 1 < formats.size() ? ", " : " ou ") + std::string(formats[i]->name);
    }
    if (empty) {
        return EInvalidGraphic("ce fichier est vide : ce n'est pas une photo");
    }
    return EInvalidGraphic("ce fichier n'est pas une photo : son contenu n'est d'aucun des formats lus (" +
                           names + ")");
}

} // namespace varnelio
