#pragma once
// WebP files made in the test with libwebp's encoders and its muxer: lossy or lossless, with or
// without alpha, with camera data and a colour profile, animations.
//
//   std::vector<uint8_t> file = MakeWebp(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}, WebpKind::Lossless);

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <vector>

namespace varnelio::test {

enum class WebpKind { Lossy, Lossless };

// From red, green, blue, alpha samples; alpha is kept only when `alpha` (an opaque picture
// otherwise). Lossy at quality 90.
std::vector<std::uint8_t> MakeWebp(int width, int height, const std::vector<std::uint8_t>& rgba,
                                   WebpKind kind, bool alpha = true);

// The file with EXIF ("Exif\0\0" onwards, as a JPEG holds it: stored without that header) and
// ICCP chunks, each when not empty.
std::vector<std::uint8_t> WithWebpChunks(const std::vector<std::uint8_t>& webp,
                                         const std::vector<std::uint8_t>& exif,
                                         const std::vector<std::uint8_t>& iccProfile);

// A lossless photo of the bitmap (pf24bit) with its camera data and colour profile.
std::vector<std::uint8_t> WebpPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile);

// Lossless frames of red, green, blue, alpha samples, 100 ms each.
std::vector<std::uint8_t> MakeWebpAnimation(int width, int height,
                                            const std::vector<std::vector<std::uint8_t>>& frames);

// The file with its extended header (VP8X) claiming another canvas size.
std::vector<std::uint8_t> WithWebpCanvas(std::vector<std::uint8_t> webp, std::uint32_t width,
                                         std::uint32_t height);

} // namespace varnelio::test
