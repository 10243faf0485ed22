#pragma once
// Web versions as JPEG XL, with libjxl: lossy (VarDCT) at a Butteraugli distance that the quality
// maps to, or lossless (modular) of exactly the picture's pixels; sRGB, 8 bits, the camera data in
// the file's Exif box.
//
//   std::vector<uint8_t> jxl = EncodeJxl(picture, 25, {});                   // lossy
//   std::vector<uint8_t> same = EncodeJxl(picture, 25, {.lossless = true});  // the same pixels
//   TBitmap back = DecodeJxl(jxl);
//
// libjxl's encoder takes a distance rather than a quality; the quality maps onto it as libjxl's own
// command-line encoder maps its quality (JxlDistance). Exceptions: Exception with a French message
// for an encoder or decoder failure.

#include "pipeline/OutputFormat.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// The distance a quality 0 to 100 is encoded at: 0.1 + (100 - q) x 0.09 from 30 up (1.0 at 90,
// 6.4 at 30), and 6.4 + 2.5^((30 - q) / 5) / 6.25 below (25 gives 6.8), at most 25 (from 4 down).
double JxlDistance(int quality);

// libjxl's effort (1 fastest to 9 slowest) for lossy and lossless versions.
inline constexpr int kJxlEffort = 7;

std::vector<std::uint8_t> EncodeJxl(const TBitmap& picture, int quality, const EncodeOptions& options);
// The stored pixels, not turned by the file's orientation (as the encoder received them).
TBitmap DecodeJxl(std::span<const std::uint8_t> bytes);
// libjxl and its threads (none in a build without it).
void OpenJxlCodecLibraries();

// The encoder's peak memory for a picture of this size, its output included.
std::int64_t JxlEncoderBytes(TSize picture, int quality, const EncodeOptions& options);

} // namespace varnelio
