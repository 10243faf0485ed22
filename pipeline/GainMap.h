#pragma once
// An HDR photo's gain map on its way to the web version: decoded from the photo, resampled for
// each version with the picture's kernel so that it keeps its scale to the picture, turned with
// it, encoded as a JPEG and written after the picture (an Ultra HDR JPEG).
//
//   GainMapPicture map = DecodeGainMap(found);                 // from UltraHdrReader.h's finding
//   GainMapPicture small = ResampleGainMap(map, {3840, 2160}, {600, 338}, mitchell);   // 150 x 85
//   EncodedGainMap encoded = EncodeGainMap(small);             // JPEG at kGainMapQuality
//   std::vector<std::uint8_t> file = WithGainMap(webJpeg, encoded);

#include "platform/core/TBitmap.h"
#include "platform/core/TSize.h"
#include "resample/Kernels.h"
#include "resample/RowBatches.h"
#include "ultrahdr/GainMapValues.h"
#include "ultrahdr/UltraHdrReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

struct GainMapPicture {
    TBitmap picture;  // pf24bit; a grey map has three equal channels
    bool grey = true; // stored as one channel, and written so
    GainMapValues values;
};

struct EncodedGainMap {
    std::vector<std::uint8_t> jpeg; // without its hdrgm segment, which the writer adds
    GainMapValues values;
};

// The quality of every gain map written, whatever the picture's: the map is small (a sixteenth of
// the picture for the usual quarter-size map) and its blocks would show as blotches in the
// highlights of an HDR display.
inline constexpr int kGainMapQuality = 85;

// The map's size for a version: each side the map's side times the version's over the photo's,
// rounded up (a map never coarser than the photo's), at least 1. A 960 x 540 map of a 3840 x 2160
// photo gives 150 x 85 for a 600 x 338 version.
TSize GainMapSize(TSize map, TSize photo, TSize version);

// Exception (EJPEG...) when the map's JPEG cannot be decoded or is not one or three channels.
GainMapPicture DecodeGainMap(const UltraHdrGainMap& found);

GainMapPicture ResampleGainMap(const GainMapPicture& map, TSize photo, TSize version,
                               const TKernelEntry& kernel, int threads = 1);
// The same for a version made from a window of the photo: the map's part under it, widened to
// whole map pixels, resampled as the map of a photo of the window's size.
GainMapPicture ResampleGainMap(const GainMapPicture& map, TSize photo, SourceWindow window, TSize version,
                               const TKernelEntry& kernel, int threads = 1);

EncodedGainMap EncodeGainMap(const GainMapPicture& map);

// The web version's JPEG with the gain map after it, as one Ultra HDR file.
std::vector<std::uint8_t> WithGainMap(std::span<const std::uint8_t> picture, const EncodedGainMap& map);

} // namespace varnelio
