#pragma once
// Encodes a bitmap as a baseline JFIF JPEG in memory: the library's defaults, the given quality
// with baseline-limited tables, every table written. A bitmap with a zero side gives an empty
// stream. Quality below 1 counts as 1.
//
//   std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 25);   // EJPEG on a library error
//
// Options change the file, never the decoded pixels (optimal Huffman tables, progressive scans),
// or add the camera data as an APP1 segment after the JFIF header.

#include "TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

struct JpegEncodeOptions {
    bool optimize = false;
    bool progressive = false;           // with optimal tables, as the library always does for these
    std::span<const std::uint8_t> exif; // "Exif\0\0" onwards, at most one segment's room
};

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality,
                                     const JpegEncodeOptions& options = {});

} // namespace varnelio
