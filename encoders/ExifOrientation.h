#pragma once
// The orientation tag of a block of camera data, for the formats whose viewers follow a turn of
// their own container rather than the tag.
//
//   int orientation = ExifOrientation(options.exif);   // 1 to 8; 1 without a readable tag

#include <cstdint>
#include <span>

namespace varnelio {

// The first directory's Orientation (0x0112) of a block as a JPEG's APP1 holds it ("Exif\0\0" then
// the TIFF structure); 1 when the block, the tag or its value is missing or out of range.
int ExifOrientation(std::span<const std::uint8_t> exif);

} // namespace varnelio
