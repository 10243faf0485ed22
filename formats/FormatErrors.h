#pragma once
// What the readers of the batch's formats share to refuse a file, beside the kinds of failure
// worded once in platform/core/Exceptions.h.
//
//   throw NotOfFormat("PNG");                          // "Image PNG incorrecte": not a PNG at all
//   if (SaysOutOfMemory(reason)) throw EOutOfMemory(reason);

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <string_view>

namespace varnelio {

// A file whose first bytes are not the format's signature.
EInvalidGraphic NotOfFormat(std::string_view format);

// EImageTooLarge for a size past the pixel limit.
void RequirePictureSize(std::int64_t width, std::int64_t height);

// Whether a library's message (in its own words, English) tells of an allocation that failed.
bool SaysOutOfMemory(std::string_view libraryReason);

} // namespace varnelio
