#pragma once
// The day a photo was taken, from its camera data: the Exif directory's DateTimeOriginal, else its
// DateTimeDigitized, as "AAAA-MM-JJ". Read byte by byte within the block, so any block is safe: a
// date that is missing, unset ("0000:00:00") or not a real day gives "".
//
//   std::string day = DateTakenOf(metadata.exif);   // "2021-06-05"

#include <cstdint>
#include <span>
#include <string>

namespace varnelio {

// `exif`: "Exif\0\0" then the TIFF structure, as a JPEG's APP1 holds it.
std::string DateTakenOf(std::span<const std::uint8_t> exif);

} // namespace varnelio
