/*
 * Works out the size of a photo's web version and, when a box must be filled, which part of the
 * photo is used. ShapeOf picks one of three routes: longer side, fit in a box, or fill a box.
 * Boxes and gravity are meant for the upright picture, so sizes are turned upright for the
 * arithmetic and turned back before they are returned. The output size comes from the stored size,
 * while the crop is measured in the rows actually read, which may be smaller.
 */
#include "pipeline/VersionShape.h"

#include "pipeline/Finishing.h"
#include "pipeline/OrientationWalk.h"
#include "pipeline/WebExport.h"

#include <algorithm>
#include <cstdint>

namespace varnelio {

namespace {

// round(a * b / c), halves up, for positive numbers of at most 31 bits.
int RoundedRatio(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Adding half the divisor before dividing rounds to nearest: 5 * 1 / 2 gives 12 / 4 = 3.
    return static_cast<int>((2 * a * b + c) / (2 * c));
}

// Whether the photo is wider than the box, comparing w / h with W / H.
bool WiderThan(TSize photo, int width, int height) {
    return static_cast<std::int64_t>(photo.Width) * height > static_cast<std::int64_t>(width) * photo.Height;
}

// The crop's start along a side `spare` pixels longer than the crop: the gravity's along that
// side, else the centre.
int Place(int spare, Gravity gravity, Gravity start, Gravity end) {
    return gravity == start ? 0 : gravity == end ? spare : spare / 2;
}

// Equality counts as kept: a photo already at the asked length is not resized.
bool KeptForLongSide(TSize stored, int longSide, bool shrinkOnly) {
    return shrinkOnly && longSide >= std::max(stored.Width, stored.Height);
}

} // namespace

// Swapping is its own inverse, so the same call also takes an upright size back to the stored
// sides.
TSize UprightSize(TSize stored, int orientation) {
    return SwapsSides(orientation) ? TSize{stored.Height, stored.Width} : stored;
}

// 4032 x 3024 in a 600 x 600 box gives 600 x 450; an extreme shape still keeps one pixel.
TSize FitInBox(TSize photo, int width, int height) {
    if (WiderThan(photo, width, height)) {
        return {width, std::max(1, RoundedRatio(photo.Height, width, photo.Width))};
    }
    return {std::max(1, RoundedRatio(photo.Width, height, photo.Height)), height};
}

// The largest part with the box's proportions, one side left whole: 4032 x 3024 for a square box
// gives 3024 x 3024.
TSize FillCrop(TSize photo, int width, int height) {
    if (WiderThan(photo, width, height)) {
        return {std::max(1, RoundedRatio(photo.Height, width, height)), photo.Height};
    }
    return {photo.Width, std::max(1, RoundedRatio(photo.Width, height, width))};
}

SourceWindow StoredWindow(int orientation, TSize stored, SourceWindow upright) {
    const OrientationWalk walk = WalkFor(orientation, stored.Width, stored.Height);
    // Opposite corner pixels are mapped, both inclusive, hence the - 1 here and the + 1 below.
    // Turning or mirroring can reverse their order, so the smaller coordinate is the start.
    const auto [x0, y0] = walk.StoredOf(upright.x, upright.y);
    const auto [x1, y1] = walk.StoredOf(upright.x + upright.width - 1, upright.y + upright.height - 1);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

VersionShape ShapeOf(TSize stored, TSize rows, int orientation, const WebSize& asked,
                     const ConversionOptions& options) {
    VersionShape shape;
    if (!asked.IsBox()) {
        shape.kept = KeptForLongSide(stored, asked.longSide, options.shrinkOnly);
        shape.size = shape.kept ? stored : OutputSize(stored.Width, stored.Height, asked.longSide);
        return shape;
    }
    const TSize photo = UprightSize(stored, orientation);
    if (options.boxFit == BoxFit::Fit) {
        shape.kept = options.shrinkOnly && photo.Width <= asked.width && photo.Height <= asked.height;
        shape.size =
            shape.kept ? stored : UprightSize(FitInBox(photo, asked.width, asked.height), orientation);
        return shape;
    }
    const TSize crop = FillCrop(photo, asked.width, asked.height);
    // A kept crop is output at its own size: 500 x 300 for a 400 x 400 box gives 300 x 300.
    shape.kept = options.shrinkOnly && crop.Width <= asked.width && crop.Height <= asked.height;
    shape.size = UprightSize(shape.kept ? crop : TSize{asked.width, asked.height}, orientation);
    // Placed in the rows as they are read, which a reduced scale makes smaller.
    const TSize uprightRows = UprightSize(rows, orientation);
    const TSize rowsCrop = FillCrop(uprightRows, asked.width, asked.height);
    if (rowsCrop == uprightRows) {
        return shape;
    }
    // FillCrop leaves one side whole, so gravity acts only along the other. Rows of 2016 x 1512
    // cropped square have 504 to spare, and the centre starts at 252.
    const SourceWindow placed{
        Place(uprightRows.Width - rowsCrop.Width, options.gravity, Gravity::Left, Gravity::Right),
        Place(uprightRows.Height - rowsCrop.Height, options.gravity, Gravity::Top, Gravity::Bottom),
        rowsCrop.Width, rowsCrop.Height};
    shape.crop = StoredWindow(orientation, rows, placed);
    // Attention names no side, so Place has centred the window; the flag is set only when there is
    // something to crop.
    shape.placedByDetail = options.gravity == Gravity::Attention;
    return shape;
}

} // namespace varnelio
