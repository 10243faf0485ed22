#pragma once
// Reading Windows bitmap files into a TBitmap of the file's own depth and colour table.
//
//   TBitmap b = ReadBmp(bytes);   // EInvalidGraphic "Image bitmap incorrecte", EReadError
//
// An empty file gives an empty bitmap without error.
//
//   BmpDimensions d = ReadBmpDimensions(firstBytes, fileSize);   // the same header errors
//
// ReadBmpDimensions checks the headers as ReadBmp does, from the file's first kBmpHeadBytes bytes
// (or all of a shorter file) and its size, so a file can be refused before it is read whole.

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>

namespace varnelio {

TBitmap ReadBmp(std::span<const std::uint8_t> bytes);

inline constexpr std::size_t kBmpHeadBytes = 64;

struct BmpDimensions {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as loaded: run-length encoded files become 24-bit
};

BmpDimensions ReadBmpDimensions(std::span<const std::uint8_t> head, std::int64_t fileSize);

} // namespace varnelio
