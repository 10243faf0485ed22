/*
 * Runs small hand-written RLE8 and RLE4 streams through ReadBmp and compares the picture pixel by
 * pixel. Each RleCase holds a stream and its expected grid, and Check wraps the stream in a BMP
 * file, reads it and converts the result to 24 bits. Streams fill the bottom row first unless the
 * height is negative, while grids list the top row first, so the first row of a stream is usually
 * the last of its grid.
 */
#include "pipeline/BmpReader.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace varnelio {
namespace {

using test::BmpFields;
using test::BuildBmp;
using test::Rgb;

using test::Grid;
using test::GridOf;
using test::GridText;

constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
// Differs from C0, the colour of index 0, so a pixel that was skipped can be told from one set to
// index 0.
constexpr std::uint32_t K = 0x000000; // a pixel the stream never set
constexpr std::uint32_t C0 = 0x102030;
constexpr std::uint32_t C1 = 0x405060;
constexpr std::uint32_t C2 = 0x708090;
constexpr std::uint32_t C3 = 0xA0B0C0;

const std::vector<TRGBQuad> kPalette = {Rgb(0x10, 0x20, 0x30), Rgb(0x40, 0x50, 0x60), Rgb(0x70, 0x80, 0x90),
                                        Rgb(0xA0, 0xB0, 0xC0)};

struct RleCase {
    std::string name;
    std::uint32_t compression;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> stream;
    Grid expected;
    // Fewer than the four colours of kPalette make some indices of a stream point past the table.
    std::size_t paletteSize = 4;
};

void Check(const RleCase& k) {
    SCOPED_TRACE(k.name);
    BmpFields fields;
    fields.width = k.width;
    fields.height = k.height;
    fields.bitCount = k.compression == kRle8 ? 8 : 4;
    fields.compression = k.compression;
    fields.palette.assign(kPalette.begin(), kPalette.begin() + static_cast<std::ptrdiff_t>(k.paletteSize));
    fields.colorsUsed = static_cast<std::uint32_t>(k.paletteSize);
    fields.pixels = k.stream;
    fields.sizeImage = static_cast<std::uint32_t>(k.stream.size());
    TBitmap bitmap = ReadBmp(BuildBmp(fields));
    // Stops at a wrong size, since comparing the grids would then say little about the decoding.
    ASSERT_EQ(bitmap.Width(), k.width);
    ASSERT_EQ(bitmap.Height(), k.height < 0 ? -k.height : k.height);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const Grid have = GridOf(bitmap);
    EXPECT_EQ(have, k.expected) << "have\n" << GridText(have) << "expected\n" << GridText(k.expected);
}

// In the delta case one pixel is set at column 0, which leaves the position at column 1. The delta
// 1, 1 moves it to column 2 of the row above, where the 2 lands.
TEST(BmpRle, EveryEscapeOfRle8) {
    const std::vector<RleCase> cases = {
        {"runs, an odd absolute run and its pad byte, delta along a row, end of line, end of bitmap",
         kRle8,
         6,
         3,
         {3, 1, 0, 3, 2, 0, 1, 0xFF, 0, 0, // row 0: three 1s, absolute 2 0 1 (+ pad), end of line
          2, 3, 0, 2, 2, 0, 1, 2,    0, 0, // row 1: two 3s, skip 2, one 2, end of line
          0, 4, 0, 1, 2, 3, 0, 1},         // row 2: absolute 0 1 2 3 (even: no pad), end of bitmap
         {{C0, C1, C2, C3, K, K}, {C3, C3, K, K, C2, K}, {C1, C1, C1, C2, C0, C1}}},
        {"delta down and across",
         kRle8,
         3,
         3,
         {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
         {{K, K, K}, {K, K, C2}, {C1, K, K}}},
        {"top-down rows (negative height)", kRle8, 2, -2, {2, 1, 0, 0, 1, 3, 0, 1}, {{C1, C1}, {C3, K}}},
    };
    for (const RleCase& k : cases) {
        Check(k);
    }
}

// Five indices need three bytes, 0x31 0x20 0x13, whose last nibble is filler; a pad byte follows
// to make the count even. Three indices fit in two bytes, so the next code follows at once.
TEST(BmpRle, EveryEscapeOfRle4) {
    const std::vector<RleCase> cases = {
        {"absolute run of 5 indices: 3 bytes and a pad byte, then a run of alternating nibbles",
         kRle4,
         5,
         2,
         {0, 5, 0x31, 0x20, 0x13, 0xFF, 0, 0, // row 0: 3 1 2 0 1
          5, 0x12, 0, 1},                     // row 1: 1 2 1 2 1
         {{C1, C2, C1, C2, C1}, {C3, C1, C2, C0, C1}}},
        {"absolute run of 3 indices in 2 bytes needs no pad; delta; early end of bitmap",
         kRle4,
         6,
         2,
         {0, 3, 0x01, 0x20, 0, 2, 1, 0, 2, 0x33, 0, 1},
         {{K, K, K, K, K, K}, {C0, C1, C2, K, C3, C3}}},
    };
    for (const RleCase& k : cases) {
        Check(k);
    }
}

// Pixels that fall outside a row or the bitmap are dropped, and what was decoded before the data
// ended is kept. A run of 10 in a row of 3 sets three pixels, and the next row still begins at its
// own column 0 after the end of line. In the RLE4 case with two colours, 0x1F alternates index 1
// with 15, which has no entry and shows black.
TEST(BmpRle, HostileStreamsStayInsideTheBitmap) {
    const std::vector<RleCase> cases = {
        {"a run longer than the row is cut, not wrapped",
         kRle8,
         3,
         2,
         {10, 1, 0, 0, 1, 2, 0, 1},
         {{C2, K, K}, {C1, C1, C1}}},
        {"an absolute run longer than the row", kRle8, 3, 1, {0, 6, 1, 1, 1, 1, 1, 1, 0, 1}, {{C1, C1, C1}}},
        {"an RLE4 run of 255 in a row of 3",
         kRle4,
         3,
         2,
         {255, 0x12, 0, 0, 1, 0x33, 0, 1},
         {{C3, K, K}, {C1, C2, C1}}},
        {"a delta far past the bitmap, then more data",
         kRle8,
         2,
         2,
         {0, 2, 255, 255, 4, 1, 0, 0, 4, 1},
         {{K, K}, {K, K}}},
        {"end of lines past the last row, then runs", kRle8, 2, 1, {0, 0, 0, 0, 0, 0, 2, 1, 2, 1}, {{K, K}}},
        {"an absolute run cut by the end of the data", kRle8, 4, 1, {0, 200, 1, 2}, {{C1, C2, K, K}}},
        {"a delta cut by the end of the data", kRle8, 2, 1, {1, 3, 0, 2, 5}, {{C3, K}}},
        {"no end of bitmap, an odd byte at the end", kRle8, 2, 2, {2, 1, 0}, {{K, K}, {C1, C1}}},
        {"no data at all", kRle4, 2, 2, {}, {{K, K}, {K, K}}},
        {"indices past the colour table are black", kRle8, 3, 1, {1, 1, 1, 2, 1, 200, 0, 1}, {{C1, K, K}}, 2},
        {"RLE4 indices past the colour table are black", kRle4, 4, 1, {4, 0x1F, 0, 1}, {{C1, K, C1, K}}, 2},
    };
    for (const RleCase& k : cases) {
        Check(k);
    }
}

} // namespace
} // namespace varnelio
