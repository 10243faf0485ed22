/*
 * Writes BMP files into byte vectors and reads bitmaps back as numbers and text for comparisons. A
 * test fills in BmpFields, with pixel bytes from Rows, Words16 or Words32, and BuildBmp lays out
 * file header, info header, masks, palette, gap and pixels in that order. Fields go in as given,
 * without checks against each other, so a test can also describe an inconsistent file.
 */
#include "tests/support/BmpBuilder.h"

#include <algorithm>
#include <cstdio>

namespace varnelio::test {

namespace {

// Little-endian, low byte first: 0x1234 becomes 34 12. Both bytes must already exist in the
// vector.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFFu);
    Put16(out, at + 2, value >> 16);
}

// Grows the vector first, because Put32 only overwrites bytes that are there.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, value);
}

} // namespace

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields) {
    // Every field is written into a header of the longest kind, then cut to the size asked for.
    std::vector<std::uint8_t> header(124, 0);
    Put32(header, 0, fields.headerSize);
    // The 12-byte core header keeps width and height in 16 bits each, so every later field sits at
    // another offset than in the Windows layout.
    if (fields.headerSize == 12) {
        Put16(header, 4, static_cast<std::uint32_t>(fields.width));
        Put16(header, 6, static_cast<std::uint32_t>(fields.height));
        Put16(header, 8, fields.planes);
        Put16(header, 10, fields.bitCount);
    } else {
        // The cast keeps the bit pattern, so a negative height, which marks a top-down bitmap, is
        // stored in two's complement.
        Put32(header, 4, static_cast<std::uint32_t>(fields.width));
        Put32(header, 8, static_cast<std::uint32_t>(fields.height));
        Put16(header, 12, fields.planes);
        Put16(header, 14, fields.bitCount);
        Put32(header, 16, fields.compression);
        Put32(header, 20, fields.sizeImage);
        Put32(header, 32, fields.colorsUsed);
        if (fields.masks) {
            Put32(header, 40, (*fields.masks)[0]);
            Put32(header, 44, (*fields.masks)[1]);
            Put32(header, 48, (*fields.masks)[2]);
        }
    }
    // Fields beyond the requested size are dropped here: with a 40-byte header the masks at bytes
    // 40 to 51 go and are appended below instead. A size above 124 is filled up with zeros.
    header.resize(fields.headerSize, 0);
    std::vector<std::uint8_t> out(14 + header.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    std::copy(header.begin(), header.end(), out.begin() + 14);
    if (fields.masks && fields.headerSize < 52) {
        for (std::uint32_t mask : *fields.masks) {
            Append32(out, mask);
        }
    }
    for (const TRGBQuad& c : fields.palette) {
        out.push_back(c.rgbBlue);
        out.push_back(c.rgbGreen);
        out.push_back(c.rgbRed);
        if (fields.headerSize != 12) {
            out.push_back(0);
        }
    }
    // The filler is nonzero, so a reader that takes the gap for pixels gets visibly wrong values.
    out.resize(out.size() + fields.gap, 0xEE);
    // The vector ends where the pixels will begin, so its size is the default offset; the total
    // size below can be set only once the pixels are in.
    Put32(out, 10, fields.offBits.value_or(static_cast<std::uint32_t>(out.size())));
    out.insert(out.end(), fields.pixels.begin(), fields.pixels.end());
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

TRGBQuad Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TRGBQuad{blue, green, red, 0};
}

std::vector<std::uint8_t> Rows(const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> out;
    for (const auto& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        // A row of 3 bytes gets (4 - 3) % 4 = 1 zero; for a row of 4 the outer % 4 turns 4 into 0.
        out.resize(out.size() + (4 - row.size() % 4) % 4, 0);
    }
    return out;
}

std::vector<std::uint8_t> Bmp24Of(const TBitmap& bitmap) {
    std::vector<std::vector<std::uint8_t>> rows;
    // Starts at the last scan line because a positive height means bottom row first.
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        rows.emplace_back(bitmap.ScanLine(y),
                          bitmap.ScanLine(y) + static_cast<std::size_t>(bitmap.Width()) * 3);
    }
    BmpFields fields;
    fields.width = bitmap.Width();
    fields.height = bitmap.Height();
    fields.pixels = Rows(rows);
    return BuildBmp(fields);
}

std::vector<std::uint8_t> Words16(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

std::vector<std::uint8_t> Words32(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words) {
        Append32(out, w);
    }
    return out;
}

std::uint32_t PixelRgb(const TBitmap& bitmap, int x, int y) {
    // Pixels are stored blue, green, red, so bytes 10 20 30 become 0x302010. The coordinates are
    // not checked.
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

Grid GridOf(const TBitmap& work) {
    Grid grid(static_cast<std::size_t>(work.Height()));
    for (int y = 0; y < work.Height(); ++y) {
        for (int x = 0; x < work.Width(); ++x) {
            grid[y].push_back(PixelRgb(work, x, y));
        }
    }
    return grid;
}

std::string GridText(const Grid& grid) {
    std::string text;
    char cell[16];
    for (const auto& row : grid) {
        for (std::uint32_t p : row) {
            std::snprintf(cell, sizeof cell, "%06X ", p);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

} // namespace varnelio::test
