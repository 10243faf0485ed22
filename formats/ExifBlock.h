#pragma once
// Camera data as the formats store it (the TIFF structure alone, or already after "Exif\0\0"),
// made into the block a JPEG's APP1 segment holds: "Exif\0\0" then the TIFF structure.
//
//   metadata.exif = ExifBlockOf(chunk);

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

std::vector<std::uint8_t> ExifBlockOf(std::span<const std::uint8_t> data);

} // namespace varnelio
