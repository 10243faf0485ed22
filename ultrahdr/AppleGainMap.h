#pragma once
// Apple's HDR gain map (the HEIC auxiliary image "urn:com:apple:photo:2020:aux:hdrgainmap") in
// hdrgm terms. Apple gives no gain-map values: the display headroom H comes from two tags of the
// camera data's Apple maker note (33 and 48), and a map sample g, taken as linear through BT.709's
// transfer function, makes the HDR picture (1 + (H - 1) g) times the standard one. As hdrgm
// values, the map runs from no gain to log2 H with a gamma of 1 and no offsets; its samples are
// turned into log2(1 + (H - 1) g) / log2 H by a table. (Apple's newer files carry ISO 21496-1
// values for the same map, which the BT.709 reading matches best.)
//
//   std::optional<double> h = AppleHdrHeadroom(tiff);            // the TIFF structure of the EXIF
//   GainMapValues values = AppleGainMapValues(*h);
//   std::array<std::uint8_t, 256> table = AppleGainMapSamples(*h);

#include "ultrahdr/GainMapValues.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace varnelio {

inline constexpr std::string_view kAppleGainMapType = "urn:com:apple:photo:2020:aux:hdrgainmap";

// The headroom (a ratio, 1 or more) the camera data's Apple maker note gives; null without the
// maker note or its two tags. `tiff` starts at the byte order mark.
std::optional<double> AppleHdrHeadroom(std::span<const std::uint8_t> tiff);

// For a headroom above 1.
GainMapValues AppleGainMapValues(double headroom);
std::array<std::uint8_t, 256> AppleGainMapSamples(double headroom);

} // namespace varnelio
