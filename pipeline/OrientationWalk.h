#pragma once
// Where a camera's orientation tag puts the stored picture's pixels once it stands upright: the
// one table that turning a picture (photo-options/Orientation.h) and placing a crop in the stored
// picture (VersionShape.h) both read. Tags as Orientation.h describes them; anything outside 1 to
// 8 counts as 1.
//
//   const OrientationWalk walk = WalkFor(6, 4000, 3000);
//   const auto [x, y] = walk.StoredOf(0, 0);   // the upright top left pixel: (0, 2999)

#include <utility>

namespace varnelio {

// The upright picture's pixel (x, y) is the stored one at origin + x * xStep + y * yStep.
struct OrientationWalk {
    int originX, originY;
    int xStepX, xStepY; // stored step for one upright column
    int yStepX, yStepY; // stored step for one upright row

    std::pair<int, int> StoredOf(int x, int y) const {
        return {originX + x * xStepX + y * yStepX, originY + x * xStepY + y * yStepY};
    }
};

// For a stored picture of this size.
inline OrientationWalk WalkFor(int orientation, int width, int height) {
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

} // namespace varnelio
