#pragma once
// A gain map's own JPEG, decoded and encoded as it is: one channel (grey) or three, no dithering
// and no colour conversion beyond JPEG's own YCbCr, since its samples are gains, not colours.
//
//   bool grey = false;
//   TBitmap map = DecodeGainMapJpeg(bytes, &grey);       // pf24bit, grey in three equal channels
//   std::vector<std::uint8_t> jpeg = EncodeGainMapJpeg(map, grey, 85);

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// EJPEG on a library error, EJPEGColorSpace for other than one or three components,
// EImageTooLarge past the pixel limit.
TBitmap DecodeGainMapJpeg(std::span<const std::uint8_t> bytes, bool* grey);

// A grey map is written as one channel (the first of the three), a colour one as a JPEG of RGB
// samples. EJPEG on a library error.
std::vector<std::uint8_t> EncodeGainMapJpeg(const TBitmap& map, bool grey, int quality);

} // namespace varnelio
