#pragma once
// A grid composed from its tiles, each decoded alone by libavif as the file's primary image (the
// file's primary item ID changed to the tile's), for the grids that libavif and libheif both refuse
// whole: tiles of different chroma layouts, a tile listed twice. The tiles are converted to red,
// green, blue at the first tile's depth and laid out row by row; an alpha grid, the grid's own
// transforms and camera data are left out.
//
//   if (ComposableFromTiles(items)) {
//       PhotoFrame frame = GridOfTilesFrame(items, bytes.size());
//       DecodedAvif picture = ComposeGridOfTiles(bytes, items, options);   // AvifRefusal
//   }

#include "formats/AvifDecoding.h"
#include "formats/HeifItems.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/PhotoReader.h"

#include <cstdint>
#include <span>

namespace varnelio {

// Whether the primary image is a grid with a tile for each of its places.
bool ComposableFromTiles(const HeifItems& items);

PhotoFrame GridOfTilesFrame(const HeifItems& items, std::int64_t fileBytes);

DecodedAvif ComposeGridOfTiles(std::span<const std::uint8_t> bytes, const HeifItems& items,
                               const PhotoReadOptions& options);

} // namespace varnelio
