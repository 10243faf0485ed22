#pragma once
// A grid composed from its tiles, each decoded alone by libavif as the file's primary image (the
// file's primary item ID changed to the tile's), for the grids that libavif and libheif both refuse
// whole: tiles of different chroma layouts, a tile listed twice. The tiles are converted to red,
// green, blue at the first tile's depth and laid out row by row; an alpha grid, the grid's own
// transforms and camera data are left out.
//
//   if (ComposableFromTiles(items)) {
//       PhotoFrame frame = GridOfTilesFrame(items, HeldFileBytes(items));
//       DecodedAvif picture = ComposeGridOfTiles(source, items, HeldFileBytes(items), options);
//   }

#include "formats/AvifDecoding.h"
#include "formats/HeifItems.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/PhotoReader.h"
#include "ultrahdr/ByteSource.h"

#include <cstdint>
#include <span>

namespace varnelio {

// Whether the primary image is a grid with a tile for each of its places.
bool ComposableFromTiles(const HeifItems& items);

// `fileBytes`: what a reader holds of the file for one tile (HeldFileBytes).
PhotoFrame GridOfTilesFrame(const HeifItems& items, std::int64_t fileBytes);

// AvifRefusal when a tile cannot be read.
DecodedAvif ComposeGridOfTiles(const ByteSource& bytes, const HeifItems& items, std::int64_t heldBytes,
                               const PhotoReadOptions& options);

} // namespace varnelio
