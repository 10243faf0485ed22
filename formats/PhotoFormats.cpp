/*
 * One fixed table holds the batch formats, and both the search by path and the list of names walk
 * it in order.
 */
#include "PhotoFormats.h"

namespace varnelio {

std::span<const PhotoFormat* const> BatchPhotoFormats() {
    static const PhotoFormat* const formats[] = {
        &JpegPhotoFormat(),
        &BmpPhotoFormat(),
    };
    return formats;
}

// The first format whose extensions match wins; null when none does.
const PhotoFormat* FindBatchPhotoFormat(std::string_view path) {
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        if (HasExtensionOf(path, *format)) {
            return format;
        }
    }
    return nullptr;
}

std::string BatchPhotoFormatNames() {
    std::string names;
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        names += (names.empty() ? "" : ", ") + std::string(format->name);
    }
    return names;
}

} // namespace varnelio
