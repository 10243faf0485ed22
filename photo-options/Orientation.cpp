/*
 * Turns 24-bit pictures upright, trading speed against memory. TurnUprightWithin makes a second
 * picture while that stays within kTurnCopyBytes; beyond, it rearranges the pixels in place, by
 * paired swaps when the sides are kept and along cycles of positions when they change over.
 * TurnBytes makes the same choice to tell the memory needed, so the two must change together.
 */
#include "photo-options/Orientation.h"

#include "pipeline/ConversionMemory.h"
#include "pipeline/Finishing.h"
#include "pipeline/OrientationWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace varnelio {

TBitmap TurnUpright(const TBitmap& picture, int orientation) {
    const bool swap = SwapsSides(orientation);
    TBitmap upright;
    upright.SetPixelFormat(TPixelFormat::pf24bit);
    upright.SetSize(swap ? picture.Height() : picture.Width(), swap ? picture.Width() : picture.Height());
    const OrientationWalk walk = WalkFor(orientation, picture.Width(), picture.Height());
    const std::ptrdiff_t rowDistance = picture.RowDistance();
    const std::uint8_t* base = picture.ScanLine(0);
    // Bytes from one stored pixel to the next along an upright row; a walk through stored rows
    // makes it a whole row distance, possibly negative.
    const std::ptrdiff_t xStep = walk.xStepX * 3 + walk.xStepY * rowDistance;
    for (int y = 0; y < upright.Height(); ++y) {
        // Offsets rather than a moving pointer, which would step outside the picture after the
        // last pixel of a row.
        const std::ptrdiff_t rowStart =
            static_cast<std::ptrdiff_t>(walk.originX + y * walk.yStepX) * 3 +
            static_cast<std::ptrdiff_t>(walk.originY + y * walk.yStepY) * rowDistance;
        std::uint8_t* to = upright.ScanLine(y);
        for (int x = 0; x < upright.Width(); ++x) {
            std::memcpy(to + 3 * x, base + rowStart + x * xStep, 3);
        }
    }
    return upright;
}

namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Indexing from here reaches the right pixel in later rows only once the rows are packed without
// padding.
Pixel* PixelsOf(TBitmap& picture) {
    return reinterpret_cast<Pixel*>(picture.ScanLine(0));
}

void SwapPixels(std::uint8_t* a, std::uint8_t* b) {
    std::swap_ranges(a, a + 3, b);
}

// Mirrors and the half turn keep the size: pixels are swapped in pairs.
void TurnKeepingSides(TBitmap& picture, int orientation) {
    const int width = picture.Width();
    const int height = picture.Height();
    const bool acrossRows = orientation == 2 || orientation == 3;
    const bool acrossColumns = orientation == 3 || orientation == 4;
    // Rows that trade places are visited in the upper half only, as going on would swap them back:
    // height 5 visits y 0 to 2.
    for (int y = 0; y < (acrossColumns ? (height + 1) / 2 : height); ++y) {
        const int otherY = acrossColumns ? height - 1 - y : y;
        std::uint8_t* row = picture.ScanLine(y);
        std::uint8_t* otherRow = picture.ScanLine(otherY);
        // The middle row of a half turn is mirrored, once.
        const int columns = acrossRows && otherY == y ? width / 2 : width;
        for (int x = 0; x < columns; ++x) {
            SwapPixels(row + 3 * x, otherRow + 3 * (acrossRows ? width - 1 - x : x));
        }
    }
}

// Where the stored pixel (x, y) goes in the upright picture of the orientations that swap sides
// (upright width = stored height), as an index in rows laid end to end.
std::size_t UprightIndex(int orientation, std::size_t x, std::size_t y, std::size_t width,
                         std::size_t height) {
    // Orientation 5 just exchanges x and y; 6 and 7 also flip the column, 7 and 8 the row. For 6,
    // with 3 x 2 stored pixels, (0, 0) goes to column 1 of row 0, index 1.
    std::size_t upX = y;
    std::size_t upY = x;
    if (orientation == 6 || orientation == 7) {
        upX = height - 1 - y;
    }
    if (orientation == 7 || orientation == 8) {
        upY = width - 1 - x;
    }
    return upY * height + upX;
}

} // namespace

void TurnUprightInPlace(TBitmap& picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.Width() == 0 || picture.Height() == 0) {
        return;
    }
    if (!SwapsSides(orientation)) {
        TurnKeepingSides(picture, orientation);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(picture.Width());
    const std::size_t height = static_cast<std::size_t>(picture.Height());
    // Rows end to end, without their padding.
    for (std::size_t y = 1; y < height; ++y) {
        // Rows move towards the start, so this order overwrites only rows already packed. At width
        // 3 and stride 12, row 1 moves from byte 12 to 9, overlapping itself, hence memmove.
        std::memmove(picture.ScanLine(0) + 3 * width * y, picture.ScanLine(static_cast<int>(y)), 3 * width);
    }
    const std::size_t count = width * height;
    std::vector<bool> moved(count);
    Pixel* pixels = PixelsOf(picture);
    for (std::size_t start = 0; start < count; ++start) {
        if (moved[start]) {
            continue;
        }
        // Holds the pixel displaced at each step. Orientation 6 on 3 x 2 walks 0, 1, 3, 0, then 2,
        // 5, 4, 2; the marks keep a cycle from being turned twice.
        Pixel carried = pixels[start];
        std::size_t at = start;
        do {
            at = UprightIndex(orientation, at % width, at / width, width, height);
            std::swap(carried, pixels[at]);
            moved[at] = true;
        } while (at != start);
    }
    picture.ReshapeKeepingBytes(static_cast<int>(height), static_cast<int>(width));
    // Rows back at their distance, the last first; their padding zeroed.
    const std::size_t row = 3 * height;
    const std::size_t stride = static_cast<std::size_t>(picture.RowDistance());
    // Rows now move away from the start: in the other order, a row could be overwritten before it
    // is read. Row 0 is already in place.
    for (std::size_t y = width; y-- > 1;) {
        std::memmove(picture.ScanLine(static_cast<int>(y)), picture.ScanLine(0) + row * y, row);
    }
    for (std::size_t y = 0; y < width && stride > row; ++y) {
        std::memset(picture.ScanLine(static_cast<int>(y)) + row, 0, stride - row);
    }
}

std::int64_t TurnInPlaceBytes(TSize picture) {
    const std::int64_t width = picture.Width;
    const std::int64_t height = picture.Height;
    const auto stride = [](std::int64_t pixels) { return (3 * pixels + 3) / 4 * 4; };
    // A 4 x 5 picture takes 5 rows of 12 bytes, 60; turned, 4 rows of 16, 64. Growth is 4, the
    // result 2 + 64 + 4 = 70.
    const std::int64_t growth = std::max<std::int64_t>(0, stride(height) * width - stride(width) * height);
    return width * height / 8 + 64 + growth;
}

void TurnUprightWithin(TBitmap& picture, int orientation) {
    if (BitmapBytes(picture.Width(), picture.Height()) <= kTurnCopyBytes) {
        picture = TurnUpright(picture, orientation);
    } else {
        TurnUprightInPlace(picture, orientation);
    }
}

std::int64_t TurnBytes(TSize picture) {
    const std::int64_t copy = BitmapBytes(picture.Width, picture.Height);
    return copy <= kTurnCopyBytes ? copy : TurnInPlaceBytes(picture);
}

} // namespace varnelio
