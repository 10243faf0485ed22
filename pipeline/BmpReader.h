#pragma once
// Reading Windows bitmap files into a TBitmap of the file's own depth and colour table.
//
//   TBitmap b = ReadBmp(bytes);   // EInvalidGraphic "Image bitmap incorrecte", EReadError
//
// An empty file gives an empty bitmap without error.

#include "TBitmap.h"

#include <cstdint>
#include <span>

namespace varnelio {

TBitmap ReadBmp(std::span<const std::uint8_t> bytes);

} // namespace varnelio
