#pragma once
// A photo of a bitmap in any format of the batch's table, made with the format's own encoder (or
// writer), so that tests over every format take their list from the table: a new row needs its
// maker here, and the tests that ask for it say so.
//
//   const PhotoMaker make = PhotoMakerOf(PngPhotoFormat());
//   std::vector<uint8_t> file = make(picture, exif, iccProfile);

#include "pipeline/PhotoFormat.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <vector>

namespace varnelio::test {

// The bitmap (pf24bit) as a photo carrying the camera data ("Exif\0\0" onwards) and the colour
// profile, each where the format has room for it and the argument is not empty.
using PhotoMaker = std::vector<std::uint8_t> (*)(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                                 const std::vector<std::uint8_t>& iccProfile);

// Null for a row without a maker.
PhotoMaker PhotoMakerOf(const PhotoFormat& format);

} // namespace varnelio::test
