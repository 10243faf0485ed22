#pragma once
// Where a crop takes the photo's detail (--gravity attention). The measure is the picture's edges,
// as in the attention strategies of libvips and sharp: for each pixel the absolute discrete
// Laplacian of its luma, |4 Y - the four neighbours' Y| (an edge pixel's missing neighbour is the
// pixel itself), with Y = (77 R + 150 G + 29 B + 128) / 256; a flat area counts 0, a textured or
// outlined subject much. Unlike them it has no skin-tone or saturation term, and it sums the whole
// window rather than centring it on the busiest spot: of all the places along the cropped side,
// the crop takes the one whose window holds the most, and of several equal ones in a row, the
// middle one (so a lone subject is centred, and a flat picture is cropped at its centre).
// Integer arithmetic: the same pixels always give the same place.
//
//   SourceWindow crop = PlaceByDetail(picture, {0, 0, 3000, 3000});   // x chosen in a 4000 x 3000 photo

#include "platform/core/TBitmap.h"
#include "resample/RowBatches.h"

namespace varnelio {

// The crop moved along the side on which it is shorter than the picture (pf24bit); as it is when it
// is not.
SourceWindow PlaceByDetail(const TBitmap& picture, SourceWindow crop);

} // namespace varnelio
