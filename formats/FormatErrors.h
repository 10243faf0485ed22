#pragma once
// The refusals the readers of the batch's formats give, in the words of the window's own
// ("Image bitmap incorrecte"), with the library's reason where it gave one.
//
//   throw InvalidPicture("PNG", "IDAT: CRC error");   // "Image PNG incorrecte (IDAT: CRC error)"
//   throw UnsupportedPicture("WebP", "animation");    // "Image WebP non prise en charge : animation"

#include "platform/core/Exceptions.h"

#include <string_view>

namespace varnelio {

EInvalidGraphic InvalidPicture(std::string_view format, std::string_view reason = {});
EInvalidGraphic UnsupportedPicture(std::string_view format, std::string_view what);

// EImageTooLarge for a size past the pixel limit.
void RequirePictureSize(std::int64_t width, std::int64_t height);

} // namespace varnelio
