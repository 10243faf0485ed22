#pragma once
// Colours from a photo's embedded ICC profile to sRGB, with LittleCMS.
//
//   bool converted = ConvertToSrgb(picture, profileBytes);
//
// The picture is pf24bit. RGB profiles convert the three channels; grey profiles read one
// channel of a grey picture. A profile that cannot be read, or one of another colour space (a
// CMYK profile on a picture already turned into RGB), leaves the picture as it is and gives
// false; so does an empty profile.
//
// A photo that describes its colours by numbers instead (primaries, white point and tone curve)
// converts through a profile built from them; a photo that says it is sRGB is left as it is and
// counts as converted.

#include "PhotoReader.h"
#include "TBitmap.h"

#include <cstdint>
#include <span>

namespace varnelio {

// What LittleCMS holds at most for one conversion: the profiles read, the transform and its tables.
inline constexpr std::int64_t kSrgbConversionBytes = std::int64_t{16} << 20;

bool ConvertToSrgb(TBitmap& picture, std::span<const std::uint8_t> profile);
bool ConvertToSrgb(TBitmap& picture, const ColourDescription& colours);

} // namespace varnelio
