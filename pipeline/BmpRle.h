#pragma once
// Expanding the run-length encoded pixel data of a BMP file (8 or 4 bits per index).
//
//   TBitmap out;                          // pf24bit, already at the picture's size (all black)
//   DecodeBmpRle(data, TRleKind::Rle8, palette, /*topDown=*/false, out);
//
// Pixels that the stream skips (delta moves, early end of line or of bitmap, data cut short) stay
// black. Runs past the end of a row are cut there; nothing is written outside the bitmap.

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

enum class TRleKind { Rle8, Rle4 };

void DecodeBmpRle(std::span<const std::uint8_t> data, TRleKind kind, const std::vector<TRGBQuad>& palette,
                  bool topDown, TBitmap& out);

} // namespace varnelio
