#pragma once
// Windows bitmap files made byte by byte in the tests, in every header kind the reader meets.
//
//   BmpFields fields;                          // 40-byte header by default
//   fields.width = 3; fields.height = 2; fields.bitCount = 8;
//   fields.palette = {Rgb(255, 0, 0), Rgb(0, 0, 255)};
//   fields.pixels = Rows({{0, 1, 0}, {1, 1, 0}});      // stored rows (bottom first), padded to 4 bytes
//   std::vector<std::uint8_t> file = BuildBmp(fields);

#include "platform/core/TBitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelio::test {

struct BmpFields {
    std::uint32_t headerSize =
        40; // 12: the OS/2 core header; 16 and up: the Windows layout, cut at that size
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;  // written as is; the palette below is written whatever it says
    std::vector<TRGBQuad> palette; // 3 bytes per entry in a core header, 4 otherwise
    // Written inside the header when it has room (52 bytes and more), else right after it.
    std::optional<std::array<std::uint32_t, 3>> masks;
    std::uint32_t gap = 0;                // unused bytes between the colour table and the pixels
    std::optional<std::uint32_t> offBits; // default: where the pixels really start
    std::vector<std::uint8_t> pixels;
};

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields);

TRGBQuad Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// A plain 24-bit BMP file of the bitmap's pixels, stored bottom row first.
std::vector<std::uint8_t> Bmp24Of(const TBitmap& bitmap);

// Stored rows, each padded with zeros to a multiple of 4 bytes.
std::vector<std::uint8_t> Rows(const std::vector<std::vector<std::uint8_t>>& rows);

// Little-endian 16- or 32-bit words as bytes, for rows of 16- or 32-bit pixels.
std::vector<std::uint8_t> Words16(const std::vector<std::uint16_t>& words);
std::vector<std::uint8_t> Words32(const std::vector<std::uint32_t>& words);

// The 24-bit pixel at (x, y) of a bitmap as 0xRRGGBB.
std::uint32_t PixelRgb(const TBitmap& bitmap, int x, int y);

// A 24-bit bitmap's pixels as 0xRRGGBB, top row first, and as text for failure messages.
using Grid = std::vector<std::vector<std::uint32_t>>;
Grid GridOf(const TBitmap& bitmap);
std::string GridText(const Grid& grid);

} // namespace varnelio::test
