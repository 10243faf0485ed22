/*
 * Fills small bitmaps byte by byte in each pixel format, converts them to 24 bits and compares a
 * row as text. The order matters: format and size first, then palette or masks, then pixels, and
 * last the second SetPixelFormat, which converts what is there. Other tests cover row spacing,
 * refused sizes and drawing onto a canvas of another size.
 */
#include "platform/core/TBitmap.h"
#include "platform/core/Exceptions.h"
#include "tests/support/SyntheticImages.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

using test::RowText;

TEST(TBitmap, RowsAreAFixedDistanceApartEvenForOneRow) {
    TBitmap bitmap;
    bitmap.SetSize(5, 1);
    EXPECT_EQ(bitmap.RowDistance(), 16); // 15 bytes padded to 4
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(0), 2 * bitmap.RowDistance());
}

TEST(TBitmap, PaletteFormatsConvertToTheirColours) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf1bit);
    bitmap.SetSize(10, 1);
    bitmap.Palette() = {{0, 0, 0, 0}, {255, 128, 1, 0}};
    // The highest bit is the leftmost pixel: this byte sets pixels 0 and 7, and the next one sets
    // pixel 9.
    bitmap.ScanLine(0)[0] = 0b10000001;
    bitmap.ScanLine(0)[1] = 0b01000000;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(RowText(bitmap, 0),
              "(255,128,1) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (0,0,0) (255,128,1) (0,0,0) (255,128,1) ");

    TBitmap nibbles;
    nibbles.SetPixelFormat(TPixelFormat::pf4bit);
    nibbles.SetSize(3, 1);
    nibbles.Palette() = {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}};
    // The high half comes first: 0x21 gives index 2, then index 1, so (3,3,3) comes before
    // (2,2,2).
    nibbles.ScanLine(0)[0] = 0x21;
    nibbles.ScanLine(0)[1] = 0xF0; // index 15 is past the table
    nibbles.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(RowText(nibbles, 0), "(3,3,3) (2,2,2) (0,0,0) ");
}

TEST(TBitmap, SixteenBitChannelsWidenByReplication) {
    struct Case {
        TChannelMasks masks;
        std::uint16_t pixel;
        const char* expected;
    };
    // Masks are given red, green, blue, while RowText prints blue first: 0xF800 under the first
    // mask fills the third number.
    const Case cases[] = {
        {DefaultMasks(TPixelFormat::pf16bit), 0x7FFF, "(255,255,255) "},
        {DefaultMasks(TPixelFormat::pf16bit), 0x4210, "(132,132,132) "}, // 10000 -> 10000100
        {{0xF800, 0x07E0, 0x001F}, 0xF800, "(0,0,255) "},
        {{0xF800, 0x07E0, 0x001F}, 0x0020, "(0,4,0) "}, // 000001 -> 00000100
        {{0, 0, 0x000F}, 0x0005, "(85,0,0) "},          // 0101 -> 01010101
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(TPixelFormat::pf16bit);
        bitmap.SetSize(1, 1);
        bitmap.SetMasks(c.masks);
        // A 16-bit pixel is stored low byte first.
        bitmap.ScanLine(0)[0] = static_cast<std::uint8_t>(c.pixel & 0xFF);
        bitmap.ScanLine(0)[1] = static_cast<std::uint8_t>(c.pixel >> 8);
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
        EXPECT_EQ(RowText(bitmap, 0), c.expected) << std::hex << c.pixel;
    }
}

TEST(TBitmap, ThirtyTwoBitPixelsLoseTheirFourthByte) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetSize(2, 1);
    const std::uint8_t bytes[] = {1, 2, 3, 99, 4, 5, 6, 0};
    std::copy(std::begin(bytes), std::end(bytes), bitmap.ScanLine(0));
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(RowText(bitmap, 0), "(1,2,3) (4,5,6) ");
}

TEST(TBitmap, RefusesSizesBeyondThePixelLimit) {
    TBitmap bitmap;
    // The product is 4290250000, too large for a signed 32-bit integer, so a limit check done in
    // that type would overflow.
    EXPECT_THROW(bitmap.SetSize(65500, 65500), EImageTooLarge);
    EXPECT_THROW(bitmap.SetSize(-1, 3), EImageTooLarge);
    EXPECT_EQ(bitmap.Width(), 0);
}

TEST(TBitmap, DrawCopiesTheOverlapConverted) {
    TBitmap source;
    source.SetPixelFormat(TPixelFormat::pf8bit);
    source.SetSize(3, 2);
    source.Palette() = {{9, 8, 7, 0}};
    // The canvas is 2 wide and 3 high, the source 3 wide and 2 high. They share 2 by 2 pixels, so
    // row 1 takes palette entry 0 and row 2 keeps its own colour.
    TBitmap canvas = test::SolidBitmap(2, 3, 1, 1, 1);
    source.Draw(canvas);
    EXPECT_EQ(RowText(canvas, 1), "(9,8,7) (9,8,7) ");
    EXPECT_EQ(RowText(canvas, 2), "(1,1,1) (1,1,1) ");
}

} // namespace
} // namespace varnelio
