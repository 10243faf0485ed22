/*
 * Fills 24-bit bitmaps with predictable pixels and compares or prints them. Each maker sets the
 * pixel format and size before writing through ScanLine, three bytes per pixel in the order blue,
 * green, red. The same arguments give the same picture each time, so tests can rely on exact
 * values.
 */
#include "tests/support/SyntheticImages.h"

#include <cstring>
#include <random>

namespace varnelio::test {

TBitmap SolidBitmap(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
    return bitmap;
}

TBitmap NoiseBitmap(int width, int height, std::uint32_t seed) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    // The standard fixes this generator's sequence, so a seed gives the same noise on every
    // platform.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < 3 * width; ++x) {
            row[x] = static_cast<std::uint8_t>(random() & 0xFF);
        }
    }
    return bitmap;
}

TBitmap GradientBitmap(int width, int height) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column reach 255: at width 5, column 2 gets 510
            // / 4 = 127. A single column divides by 1 and stays 0.
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            // Wraps at 256, giving red a repeating diagonal ramp: x + y = 37 makes 259, stored as
            // 3.
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 7);
        }
    }
    return bitmap;
}

std::string RowText(const TBitmap& bitmap, int y) {
    std::string text;
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
        text += "(" + std::to_string(row[3 * x]) + "," + std::to_string(row[3 * x + 1]) + "," +
                std::to_string(row[3 * x + 2]) + ") ";
    }
    return text;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int y = 0; y < a.Height(); ++y) {
        // Only the 3 * width pixel bytes count, not what may follow them in a row. Both bitmaps
        // must be 24-bit.
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(3 * a.Width())) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace varnelio::test
