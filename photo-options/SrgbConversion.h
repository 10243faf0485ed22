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
// converts through a profile built from them. A photo that says it is sRGB, by numbers or by a
// profile whose primaries, white point and curves are sRGB's, is left as it is and counts as
// converted: its pixels are those of a photo that says nothing.

#include "pipeline/PhotoReader.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>

namespace varnelio {

// What LittleCMS holds at most for one conversion: the profiles read, the transform and its tables.
inline constexpr std::int64_t kSrgbConversionBytes = std::int64_t{16} << 20;

bool ConvertToSrgb(TBitmap& picture, std::span<const std::uint8_t> profile);
bool ConvertToSrgb(TBitmap& picture, const ColourDescription& colours);

// Whether ConvertToSrgb would change the picture's pixels: the photo has a profile or a description
// of its colours, and it is not sRGB's. Used to tell before reading a photo whether it is encoded
// as it is.
bool ChangesColours(const PhotoMetadata& metadata);

} // namespace varnelio
