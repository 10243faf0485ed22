#pragma once
// Web versions as WebP, with libwebp: lossy (VP8) at a quality, or lossless (VP8L) of exactly the
// picture's pixels, the camera data in the container's EXIF chunk.
//
//   std::vector<uint8_t> webp = EncodeWebp(picture, 25, {});              // lossy
//   std::vector<uint8_t> same = EncodeWebp(picture, 25, {.lossless = true}); // -q: effort
//   TBitmap back = DecodeWebp(webp);
//
// Lossy quality is libwebp's own 0 to 100 scale; lossless, the same number sets how hard the
// encoder works for a smaller file. Exceptions: Exception with a French message for a picture
// larger than WebP holds and for an encoder or decoder failure.

#include "pipeline/OutputFormat.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// The longest side a WebP picture can have.
inline constexpr int kWebpMaxSide = 16383;

std::vector<std::uint8_t> EncodeWebp(const TBitmap& picture, int quality, const EncodeOptions& options);
TBitmap DecodeWebp(std::span<const std::uint8_t> bytes);
// libwebp and libwebpmux.
void OpenWebpCodecLibraries();

// The encoder's peak memory for a picture of this size, its output included.
std::int64_t WebpEncoderBytes(TSize picture, int quality, const EncodeOptions& options);

} // namespace varnelio
