#pragma once
// Encodes a bitmap as a baseline JFIF JPEG in memory: the library's defaults, the given quality
// with baseline-limited tables, every table written. A bitmap with a zero side gives an empty
// stream. Quality below 1 counts as 1.
//
//   std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 25);   // EJPEG on a library error

#include "TBitmap.h"

#include <cstdint>
#include <vector>

namespace varnelio {

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality);

} // namespace varnelio
