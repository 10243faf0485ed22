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

#include "pipeline/OutputFormat.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// The quantiser a quality 0 to 100 is encoded at: straight lines between 0 → 63, 10 → 50,
// 25 → 38, 50 → 30, 75 → 21, 90 → 11 and 100 → 0, rounded to the nearest.
int AvifQuantizer(int quality);

// The aom speed setting: with the quantisation matrices, chroma delta-q and the tiles below, files
// as small as avifenc's at its default speed 6 at the same distance, in a time the picture's tiles
// share between threads.
inline constexpr int kAvifSpeed = 6;

// Tiles across and down, as powers of two (0: one), for a picture of this size: up to four each
// way, none narrower or lower than 192 pixels. They let the encoder's threads work side by side
// for a few hundredths more bytes; the bytes depend on the size alone.
struct AvifTiles {
    int columnsLog2 = 0;
    int rowsLog2 = 0;
};
AvifTiles AvifTilesFor(TSize picture);

std::vector<std::uint8_t> EncodeAvif(const TBitmap& picture, int quality, const EncodeOptions& options);
TBitmap DecodeAvif(std::span<const std::uint8_t> bytes);
// libavif and the AV1 codecs it links (none in a build without it).
void OpenAvifCodecLibraries();

// The encoder's peak memory for a picture of this size, its output included.
std::int64_t AvifEncoderBytes(TSize picture, int quality, const EncodeOptions& options);

} // namespace varnelio
