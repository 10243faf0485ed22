#pragma once
// The items of a HEIF or AVIF file that are no pictures (camera data, XMP, tone maps, anything a
// writer put there): libheif copies every one of them whole as it reads the file, and libavif
// those it knows, whatever their extents claim. Those past the photo's metadata allowance, in the
// file's order, are left unread: their entries are changed in the bytes the libraries are given,
// so that they see no such item.
//
//   const HeifItems items = ReadHeifItems(bytes);
//   const HeifMetadataItems metadata = PlanHeifMetadata(items);
//   ApplyPatches(bytes, metadata.forLibavif);    // then, for libheif, metadata.forLibheif too
//   frame.decoderBytes += 2 * metadata.keptBytes;

#include "formats/HeifItems.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

// Four bytes of the file to read otherwise.
struct BytePatch {
    std::size_t at = 0;
    std::array<std::uint8_t, 4> bytes{};
};

struct HeifMetadataItems {
    std::int64_t keptBytes = 0; // the data of the items left to be read
    // libavif skips an item of a type it does not know: their types are changed.
    std::vector<BytePatch> forLibavif;
    // libheif reads an item of any type: their entries become free boxes, and so no items. These
    // come on top of libavif's.
    std::vector<BytePatch> forLibheif;
};

HeifMetadataItems PlanHeifMetadata(const HeifItems& items);

// Patches that lie within the bytes are applied; the others are left.
void ApplyPatches(std::span<std::uint8_t> bytes, std::span<const BytePatch> patches);

} // namespace varnelio
