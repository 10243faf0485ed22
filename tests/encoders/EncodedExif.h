#pragma once
// The camera data a WebP, AVIF or JPEG XL file carries, read back as a JPEG's would be.

#include "tests/support/PhotoFixtures.h"

#include <cstdint>
#include <vector>

namespace varnelio::test {

// The payload of a WebP file's EXIF chunk; empty when it has none.
std::vector<std::uint8_t> WebpExifPayload(const std::vector<std::uint8_t>& webp);

// The payload of an AVIF file's Exif item; empty when it has none.
std::vector<std::uint8_t> AvifExifPayload(const std::vector<std::uint8_t>& avif);

// What a JPEG XL file's header and Exif box say: its orientation, and the box's payload from the
// TIFF header on (empty when it has none).
struct JxlHeader {
    int orientation = 0;
    std::vector<std::uint8_t> exif;
};
JxlHeader ReadJxlHeader(const std::vector<std::uint8_t>& jxl);

// What libexif reads from a payload that starts at the TIFF header.
ReadBackExif ReadExifPayload(const std::vector<std::uint8_t>& payload);

} // namespace varnelio::test
