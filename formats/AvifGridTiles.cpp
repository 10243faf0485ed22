/*
 * Composes a grid picture by opening each tile as if it were the file's primary image.
 * ComposableFromTiles must have returned true first, since the other two functions look the grid
 * up without testing for it. ComposeGridOfTiles reports the expected frame to the caller's check,
 * takes depth and colours from the first tile, fills a buffer and has LayTiles copy the colour
 * tiles into it, then the alpha tiles if a matching alpha grid exists. A tile that cannot be used
 * throws AvifRefusal, so no partly laid picture is returned.
 */
#include "formats/AvifGridTiles.h"

#include "formats/PatchedByteSource.h"
#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnelio {

namespace {

// Null when the primary item is not a grid. The pointer leads into `items` and is valid only as
// long as they are.
const HeifGrid* PrimaryGrid(const HeifItems& items) {
    const auto grid = items.grids.find(items.primary);
    return grid == items.grids.end() ? nullptr : &grid->second;
}

// The file with its primary item ID made the tile's.
class WithPrimary {
public:
    // The patch is first filled with the file's own bytes, so whatever lies past a short ID is
    // written back unchanged. The ID goes in with its highest byte first: for two bytes, tile
    // 0x0102 becomes 01 (shift 8), then 02 (shift 0).
    WithPrimary(const ByteSource& bytes, const HeifItems& items, std::uint32_t tile) : seen_(bytes) {
        BytePatch patch{items.primaryAt, {}};
        if (!bytes.Read(patch.at, patch.bytes)) {
            throw AvifRefusal{"grid"};
        }
        for (int i = 0; i < items.primaryBytes; ++i) {
            patch.bytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(tile >> (8 * (items.primaryBytes - 1 - i)));
        }
        seen_.Apply({&patch, 1});
    }
    const ByteSource& Bytes() const { return seen_; }

private:
    PatchedByteSource seen_;
};

} // namespace

bool ComposableFromTiles(const HeifItems& items) {
    const HeifGrid* grid = PrimaryGrid(items);
    if (grid == nullptr || grid->width == 0 || grid->height == 0 || items.primaryBytes == 0 ||
        !PictureSizeAllowed(grid->width, grid->height)) {
        return false;
    }
    const std::vector<std::uint32_t> tiles = items.SourcesOf(items.primary);
    // A two-byte ID field cannot name an item above 65535: tile 70000 would be cut to 4464, which
    // is a different item.
    const bool fits = std::all_of(tiles.begin(), tiles.end(), [&items](std::uint32_t tile) {
        return items.primaryBytes == 4 || tile <= 0xFFFF;
    });
    // Each place needs a tile, so 2 rows of 3 columns need exactly 6.
    return fits && tiles.size() == std::size_t{grid->rows} * grid->columns;
}

PhotoFrame GridOfTilesFrame(const HeifItems& items, std::int64_t fileBytes) {
    const HeifGrid& grid = *PrimaryGrid(items);
    const std::int64_t pixels = std::int64_t{grid.width} * grid.height;
    // The composed picture, and one tile at a time beside it (its file, planes and samples, each
    // at most the whole's), at most 16 bits a sample.
    const std::int64_t wholeSamples = pixels * 3 * 2;
    // For 12000000 pixels, wholeSamples is 72000000 and enters three times: as a tile's planes, as
    // its converted samples, and as the composed picture. The file's bytes are counted twice.
    return {static_cast<int>(grid.width), static_cast<int>(grid.height),
            AvifDecodingBytes(wholeSamples, pixels, 3, 16, 2 * fileBytes) + wholeSamples};
}

namespace {

// Lays the grid's tiles, each decoded alone, into the composed picture: their red, green, blue
// into its first three channels, or, for an alpha grid, their one channel into its fourth.
// The first colour tile sets the depth and gives the colours.
void LayTiles(const ByteSource& bytes, const HeifItems& items, std::uint32_t gridId,
              const PhotoReadOptions& options, bool alpha, DecodedAvif& picture) {
    // The size, depth and channels of picture.samples must be set and its bytes allocated before
    // this runs, as all strides below come from them.
    const HeifGrid& grid = items.grids.at(gridId);
    AvifSamples& composed = picture.samples;
    const std::vector<std::uint32_t> tiles = items.SourcesOf(gridId);
    const std::size_t sampleBytes = composed.depth > 8 ? 2 : 1;
    const std::size_t pixelBytes = static_cast<std::size_t>(composed.channels) * sampleBytes;
    int tileWidth = 0;
    int tileHeight = 0;
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        // Declared before the AvifFile so that it is destroyed after it: the decoder reads through
        // this source.
        const WithPrimary file(bytes, items, tiles[index]);
        AvifFile tile(file.Bytes(), options.threads, options.keepMetadata);
        if (index == 0) {
            tileWidth = tile.Width();
            tileHeight = tile.Height();
            // Three columns of 512 cover 1536, enough for a grid 1400 wide but not for one of
            // 1600. The check runs once for each call, so alpha tiles may differ in size from the
            // colour tiles.
            if (std::int64_t{tileWidth} * grid.columns < composed.width ||
                std::int64_t{tileHeight} * grid.rows < composed.height) {
                throw AvifRefusal{"grid larger than its tiles"};
            }
        }
        // Every tile has the first one's size; the last column and row are cut to the grid's.
        if (tile.Width() != tileWidth || tile.Height() != tileHeight) {
            throw AvifRefusal{"grid tiles of different sizes"};
        }
        // Decoded at the composed depth whatever the tile's own, so samples can be copied without
        // scaling. Without alpha there are always three channels, which the source step below
        // relies on.
        const AvifSamples samples = tile.Decode(composed.depth, false);
        // With 3 columns of 512 x 512 tiles, index 4 is column 1 of row 1, so left and top are
        // both 512.
        const std::size_t left = index % grid.columns * static_cast<std::size_t>(tileWidth);
        const std::size_t top = index / grid.columns * static_cast<std::size_t>(tileHeight);
        // Must come before the subtractions below, which are unsigned and would wrap to a huge
        // width or height.
        if (left >= static_cast<std::size_t>(composed.width) ||
            top >= static_cast<std::size_t>(composed.height)) {
            continue; // a column or row wholly outside the grid's size
        }
        // In a grid 1400 wide, the third 512-wide tile starts at 1024 and gives only 376 columns.
        const std::size_t width = std::min<std::size_t>(samples.width, composed.width - left);
        const std::size_t height = std::min<std::size_t>(samples.height, composed.height - top);
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* from = samples.bytes.data() + y * samples.rowBytes;
            std::uint8_t* to = composed.bytes.data() + (top + y) * composed.rowBytes + left * pixelBytes;
            // The two steps differ when the composed picture has a fourth channel: the source
            // advances three samples, the target four.
            for (std::size_t x = 0; x < width; ++x, from += 3 * sampleBytes, to += pixelBytes) {
                if (alpha) {
                    // Only the fourth sample is written, so the colours laid by the earlier pass
                    // stay.
                    std::memcpy(to + 3 * sampleBytes, from, sampleBytes); // its grey's red
                } else {
                    std::memcpy(to, from, 3 * sampleBytes);
                }
            }
        }
    }
}

} // namespace

DecodedAvif ComposeGridOfTiles(const ByteSource& bytes, const HeifItems& items, std::int64_t heldBytes,
                               const PhotoReadOptions& options) {
    const PhotoFrame frame = GridOfTilesFrame(items, heldBytes);
    if (options.check) {
        // Called before any tile is opened or the picture's buffer allocated, so a check that
        // throws stops the work while it is still cheap.
        options.check(frame);
    }
    const std::vector<std::uint32_t> tiles = items.SourcesOf(items.primary);
    const std::uint32_t alpha = items.AlphaOf(items.primary);
    const auto alphaGrid = items.grids.find(alpha);
    const HeifGrid& grid = items.grids.at(items.primary);
    // An alpha grid of another size, or with too few or too many tiles, is ignored and the picture
    // comes out without alpha instead of being refused. The test against end() has to stay first,
    // as the others dereference the iterator.
    const bool withAlpha =
        alphaGrid != items.grids.end() && alphaGrid->second.width == grid.width &&
        alphaGrid->second.height == grid.height &&
        items.SourcesOf(alpha).size() == std::size_t{alphaGrid->second.rows} * alphaGrid->second.columns;
    DecodedAvif picture;
    {
        // This tile is only parsed here, not decoded; LayTiles opens it again for its samples. The
        // block closes its decoder before the large buffer is allocated.
        const WithPrimary first(bytes, items, tiles.front());
        const AvifFile tile(first.Bytes(), options.threads, options.keepMetadata);
        AvifMetadata metadata = tile.Metadata();
        picture.metadata = std::move(metadata.metadata);
        // The camera data read here would be one tile's, not the whole picture's.
        picture.metadata.exif.clear();
        picture.hdr = std::move(metadata.hdr);
        picture.samples.depth = std::max(8, tile.Depth());
    }
    AvifSamples& composed = picture.samples;
    // The grid's stated size, not the sum of the tiles, sets the buffer.
    composed.width = frame.width;
    composed.height = frame.height;
    composed.channels = withAlpha ? 4 : 3;
    composed.rowBytes = static_cast<std::size_t>(composed.width) *
                        static_cast<std::size_t>(composed.channels) * (composed.depth > 8 ? 2 : 1);
    // Places no tile covers stay white and opaque.
    composed.bytes.assign(composed.rowBytes * static_cast<std::size_t>(composed.height), 0xFF);
    LayTiles(bytes, items, items.primary, options, false, picture);
    if (withAlpha) {
        LayTiles(bytes, items, alpha, options, true, picture);
    }
    return picture;
}

} // namespace varnelio
