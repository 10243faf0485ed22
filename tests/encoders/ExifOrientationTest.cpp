/*
 * Reads the orientation out of Exif blocks assembled byte by byte, so that the byte order, tag,
 * type and value of the single directory entry are each chosen by the case. Blocks with no usable
 * orientation, an empty one among them, are expected to give 1 rather than an error.
 */
#include "encoders/ExifOrientation.h"
#include "tests/support/PhotoFixtures.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

// "Exif\0\0", a TIFF header in either byte order, one directory of one entry.
std::vector<std::uint8_t> Block(bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    const auto put16 = [&](std::uint32_t v) {
        bigEndian ? b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)})
                  : b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto put32 = [&](std::uint32_t v) {
        // The comma operator fixes the order of the two halves: 8 comes out as 00 00 00 08
        // big-endian and 08 00 00 00 little-endian.
        bigEndian ? (put16(v >> 16), put16(v & 0xFFFF)) : (put16(v & 0xFFFF), put16(v >> 16));
    };
    b.insert(b.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                : std::initializer_list<std::uint8_t>{'I', 'I'});
    put16(42);
    // Counted from the byte order mark, not from "Exif": two bytes of mark, two of 42 and these
    // four make 8, so the directory follows directly.
    put32(8);
    put16(1);
    put16(tag);
    put16(type);
    put32(1);
    // A SHORT fills the first two bytes of the four-byte value field in both byte orders, so a
    // big-endian 8 is 00 08 00 00.
    type == 3 ? (put16(value), put16(0)) : put32(value);
    put32(0);
    return b;
}

TEST(ExifOrientation, TheFirstDirectorysTagInEitherOrderOrOneWhereThereIsNone) {
    const struct {
        std::vector<std::uint8_t> block;
        int orientation;
    } cases[] = {
        {Block(false, 0x0112, 3, 6), 6},
        {Block(true, 0x0112, 3, 8), 8},
        {Block(true, 0x0112, 4, 3), 3},  // LONG
        {Block(false, 0x0112, 3, 9), 1}, // out of range
        {Block(false, 0x0112, 3, 0), 1},
        {Block(false, 0x010F, 3, 6), 1}, // another tag
        {Block(false, 0x0112, 2, 6), 1}, // not a number
        {test::MakeExifBlock({.orientation = 5}), 5},
        {test::MakeExifBlock({}), 1},
        {{}, 1},
        {{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, 1}, // directory past the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExifOrientation(c.block), c.orientation);
    }
    // Cut anywhere before the next directory's offset, which is not read.
    std::vector<std::uint8_t> cut = Block(false, 0x0112, 3, 6);
    // The block is 32 bytes long, so sizes 0 to 27 are tried; 28 would already hold the whole
    // entry.
    for (std::size_t size = 0; size + 4 < cut.size(); ++size) {
        const std::vector<std::uint8_t> part(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(ExifOrientation(part), 1) << size;
    }
}

} // namespace
} // namespace varnelio
