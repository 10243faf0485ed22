#pragma once
// Encodes a bitmap as a baseline JFIF JPEG in memory: the library's defaults, the given quality
// with baseline-limited tables, every table written. A bitmap with a zero side gives an empty
// stream. Quality below 1 counts as 1.
//
//   std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 25);   // EJPEG on a library error
//
// Options change the file, never the decoded pixels (optimal Huffman tables, progressive scans),
// or add the camera data as an APP1 segment after the JFIF header.

#include "OutputFormat.h"
#include "TBitmap.h"

#include <cstdint>
#include <vector>

namespace varnelio {

// Progressive scans come with optimal tables, as the library always makes them; the camera data
// ("Exif\0\0" onwards) fits in one segment's room. `lossless` does not apply.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, const EncodeOptions& options = {});

} // namespace varnelio
