#pragma once
// Web versions as AVIF, with libavif and the aom AV1 encoder: 4:2:0, 8 bits, full range, sRGB
// colours, the camera data as the file's Exif item.
//
//   std::vector<uint8_t> avif = EncodeAvif(picture, 25, {});
//   TBitmap back = DecodeAvif(avif);
//
// AV1 has no quality scale of its own, only quantisers from 0 (lossless) to 63; the quality maps
// onto them so that a quality gives about the look JPEG gives at the same number (AvifQuantizer).
// Exceptions: Exception with a French message for an encoder or decoder failure.

#include "OutputFormat.h"
#include "TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// The quantiser a quality 0 to 100 is encoded at: straight lines between 0 → 63, 10 → 48,
// 25 → 35, 50 → 26, 75 → 13, 90 → 5 and 100 → 0, rounded to the nearest.
int AvifQuantizer(int quality);

// The aom speed setting: the fastest, whose files are within a few per cent of the slower ones'
// at web sizes.
inline constexpr int kAvifSpeed = 9;

std::vector<std::uint8_t> EncodeAvif(const TBitmap& picture, int quality, const EncodeOptions& options);
TBitmap DecodeAvif(std::span<const std::uint8_t> bytes);

// The encoder's peak memory for a picture of this size, its output included.
std::int64_t AvifEncoderBytes(TSize picture, int quality, const EncodeOptions& options);

} // namespace varnelio
