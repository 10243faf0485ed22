#pragma once
// The camera data a WebP or AVIF file carries, read back as a JPEG's would be.

#include "PhotoFixtures.h"

#include <cstdint>
#include <vector>

namespace varnelio::test {

// The payload of a WebP file's EXIF chunk; empty when it has none.
std::vector<std::uint8_t> WebpExifPayload(const std::vector<std::uint8_t>& webp);

// The payload of an AVIF file's Exif item; empty when it has none.
std::vector<std::uint8_t> AvifExifPayload(const std::vector<std::uint8_t>& avif);

// What libexif reads from a payload that starts at the TIFF header.
ReadBackExif ReadExifPayload(const std::vector<std::uint8_t>& payload);

} // namespace varnelio::test
