#pragma once
// What a web version is made of and to what size, for each size asked (WebSize.h): the size rule
// of a longer side, a box's fit or fill, the crop's place, and --shrink-only. Boxes are the
// upright picture's: for a photo the finishing turns a quarter, the box and the crop are turned
// into the stored picture, which is resampled before it is turned. Integer arithmetic throughout,
// halves up.
//
//   VersionShape shape = ShapeOf({4000, 3000}, {4000, 3000}, 1, WebSize::Box(1200, 630), options);
//   // shape.size 1200 x 630, shape.crop {0, 425, 4000, 2100}
//
// Fit: the photo within the box, the side that binds exactly the box's, the other round(...) and
// at least 1. Fill: the photo cropped to the box's shape first (if w * H > W * h the crop is
// round(h * W / H) wide, else round(w * H / W) high, at least 1), the crop placed by the gravity
// (the centre: (w - cw) div 2), then resampled to exactly W x H. With shrinkOnly a photo that fits
// in its box (in fill, a crop no larger than the box) is not enlarged: it keeps its own pixels.

#include "pipeline/ConversionOptions.h"
#include "platform/core/TSize.h"
#include "resample/RowBatches.h"

namespace varnelio {

struct VersionShape {
    // The resampled picture, as stored: the finishing turns it.
    TSize size;
    // The part of the rows it is made from; empty: all of them.
    SourceWindow crop;
    // shrinkOnly left it at the photo's own size (the crop's, in fill): not enlarged.
    bool kept = false;
    // The crop's place along its cropped side is yet to be chosen from the pixels (Attention).
    bool placedByDetail = false;
};

// For a photo of this stored size, read as rows of `rows` (smaller at a reduced scale), that the
// finishing turns by `orientation`.
VersionShape ShapeOf(TSize stored, TSize rows, int orientation, const WebSize& size,
                     const ConversionOptions& options);

// The same sizes seen upright: what the version's file holds.
TSize UprightSize(TSize stored, int orientation);

// The photo within a box, and the crop of the photo that has the box's shape.
TSize FitInBox(TSize photo, int width, int height);
TSize FillCrop(TSize photo, int width, int height);

// The stored picture's window under an upright one, for a stored picture of this size.
SourceWindow StoredWindow(int orientation, TSize stored, SourceWindow upright);

} // namespace varnelio
