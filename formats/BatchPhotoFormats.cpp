/*
 * Holds the batch's table of photo formats and answers from it both the lookup by path and the
 * help text, so the two cannot disagree.
 */
#include "formats/BatchPhotoFormats.h"

namespace varnelio {

std::span<const PhotoFormat* const> BatchPhotoFormats() {
    static const PhotoFormat* const formats[] = {
        &JpegPhotoFormat(), &BmpPhotoFormat(),  &PngPhotoFormat(),  &WebpPhotoFormat(),
        &TiffPhotoFormat(), &HeifPhotoFormat(), &AvifPhotoFormat(), &JxlPhotoFormat(),
    };
    return formats;
}

const PhotoFormat* FindBatchPhotoFormat(std::string_view path) {
    return FindPhotoFormat(BatchPhotoFormats(), path);
}

std::string BatchPhotoFormatNames() {
    std::string names;
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        names += (names.empty() ? "" : ", ") + std::string(format->name) + " (";
        for (const std::string_view extension : format->extensions) {
            // The bracket closes at the extension equal to the row's last, so a row must not list
            // that one twice.
            names += std::string(extension) + (extension == format->extensions.back() ? ")" : ", ");
        }
    }
    return names;
}

} // namespace varnelio
