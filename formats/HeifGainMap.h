#pragma once
// A HEIF or AVIF photo's gain map, where libheif exposes it: the ISO 21496-1 tone-map item (tmap)
// derived from the primary image and a gain map image, with its values; else Apple's HDR gain map
// auxiliary image, with the headroom of the camera data's Apple maker note (AppleGainMap.h). The
// map comes as libheif decodes it, its own rotation applied, as the picture does.
//
//   HeifGainMap found = ReadHeifGainMap({context, primary, items, exif, {width, height}, check});
//   metadata.gainMap = found.map;  metadata.gainMapLost = found.lost;

#include "formats/HeifItems.h"
#include "formats/HeifLibrary.h"
#include "pipeline/PhotoReader.h"
#include "ultrahdr/ByteSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace varnelio {

struct HeifGainMapSource {
    heif_context* context = nullptr;
    heif_image_handle* primary = nullptr;
    const HeifItems* items = nullptr;
    std::span<const std::uint8_t> exifTiff; // the camera data from its byte order mark; may be empty
    TSize picture;                          // upright
    // Sees the memory the map's decoding needs on top of the picture's; throws to refuse it.
    std::function<void(std::int64_t bytes)> check;
    // The picture is turned by another library than libheif: a turned map could be turned
    // otherwise, and is not carried.
    bool unturnedOnly = false;
};

struct HeifGainMap {
    std::shared_ptr<const GainMapPicture> map; // null without one
    std::string lost;                          // a map found but not usable: why, in French
};

HeifGainMap ReadHeifGainMap(const HeifGainMapSource& source);

// The same from a file's bytes as libheif is to see them, for a photo whose picture another library reads
// (AVIF through libavif): the tone-map item's gain map through a libheif context of its own, when neither it
// nor the picture is rotated or mirrored. The picture's size is upright.
HeifGainMap ReadHeifGainMapOf(const ByteSource& file, TSize picture, std::span<const std::uint8_t> exifTiff,
                              std::function<void(std::int64_t bytes)> check);

} // namespace varnelio
