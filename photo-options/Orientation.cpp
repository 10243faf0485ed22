#include "Orientation.h"

#include "Finishing.h"

#include <cstring>

namespace varnelio {

namespace {

// Where the upright picture's pixel (x, y) is found in the stored one, as a start and a step per
// x and per y: stored = origin + x * alongX + y * alongY, in pixels of the stored picture.
struct Walk {
    int originX, originY;
    int xStepX, xStepY; // stored step for one upright column
    int yStepX, yStepY; // stored step for one upright row
};

Walk WalkFor(int orientation, int width, int height) {
    const int right = width - 1;
    const int bottom = height - 1;
    switch (orientation) {
    case 2:
        return {right, 0, -1, 0, 0, 1};
    case 3:
        return {right, bottom, -1, 0, 0, -1};
    case 4:
        return {0, bottom, 1, 0, 0, -1};
    case 5:
        return {0, 0, 0, 1, 1, 0};
    case 6:
        return {0, bottom, 0, -1, 1, 0};
    case 7:
        return {right, bottom, 0, -1, -1, 0};
    case 8:
        return {right, 0, 0, 1, -1, 0};
    default:
        return {0, 0, 1, 0, 0, 1};
    }
}

} // namespace

TBitmap TurnUpright(const TBitmap& picture, int orientation) {
    const bool swap = SwapsSides(orientation);
    TBitmap upright;
    upright.SetPixelFormat(TPixelFormat::pf24bit);
    upright.SetSize(swap ? picture.Height() : picture.Width(), swap ? picture.Width() : picture.Height());
    const Walk walk = WalkFor(orientation, picture.Width(), picture.Height());
    const std::ptrdiff_t rowDistance = picture.RowDistance();
    const std::uint8_t* base = picture.ScanLine(0);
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

} // namespace varnelio
