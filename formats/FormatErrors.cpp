/*
 * Makes the errors that readers refuse a picture with, and sorts a library's failure message by
 * searching it for known phrases.
 */
#include "formats/FormatErrors.h"

#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace varnelio {

EInvalidGraphic NotOfFormat(std::string_view format) {
    return EInvalidGraphic("Image " + std::string(format) + " incorrecte");
}

void RequirePictureSize(std::int64_t width, std::int64_t height) {
    if (!PictureSizeAllowed(width, height)) {
        throw EImageTooLarge(width, height);
    }
}

bool SaysOutOfMemory(std::string_view libraryReason) {
    std::string lower(libraryReason);
    // tolower is undefined for the negative values a plain char may hold, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // libpng's, libtiff's and the decoders' words for a failed allocation.
    constexpr std::string_view kWords[] = {
        "out of memory",   "insufficient memory", "not enough memory", "failed to allocate",
        "cannot allocate", "can't allocate",      "no space for",      "memory allocation failed"};
    // The phrases above must stay in lower case, since they are sought in the lowered message.
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

} // namespace varnelio
