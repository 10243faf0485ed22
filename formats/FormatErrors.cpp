#include "formats/FormatErrors.h"

#include "platform/core/PixelLimits.h"

namespace varnelio {

EInvalidGraphic InvalidPicture(std::string_view format, std::string_view reason) {
    std::string message = "Image " + std::string(format) + " incorrecte";
    if (!reason.empty()) {
        message += " (" + std::string(reason) + ")";
    }
    return EInvalidGraphic(message);
}

EInvalidGraphic UnsupportedPicture(std::string_view format, std::string_view what) {
    return EInvalidGraphic("Image " + std::string(format) + " non prise en charge : " + std::string(what));
}

void RequirePictureSize(std::int64_t width, std::int64_t height) {
    if (!PictureSizeAllowed(width, height)) {
        throw EImageTooLarge(width, height);
    }
}

} // namespace varnelio
