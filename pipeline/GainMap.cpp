/*
 * Takes a gain map from the photo's JPEG to the version's, rescaling its pixels while its values
 * and grey flag are copied along unchanged. One decoded map can serve several versions, since
 * resampling leaves it as it was. A version cut from a window first gets a copy of the map's part
 * under it, which then goes through the same resampling as a whole map.
 */
#include "pipeline/GainMap.h"

#include "pipeline/GainMapJpeg.h"
#include "resample/Resample.h"
#include "ultrahdr/UltraHdrWriter.h"

#include <cstring>

namespace varnelio {

namespace {

int ScaledSide(int map, int photo, int version) {
    // The product is taken in 64 bits, and `photo` must be above zero as the divisor. A 960-wide
    // map of a 4000-wide photo gives 241 for a version 1001 wide, from 240.24.
    const std::int64_t scaled = (std::int64_t{map} * version + photo - 1) / photo;
    return static_cast<int>(scaled < 1 ? 1 : scaled);
}

} // namespace

TSize GainMapSize(TSize map, TSize photo, TSize version) {
    return {ScaledSide(map.Width, photo.Width, version.Width),
            ScaledSide(map.Height, photo.Height, version.Height)};
}

GainMapPicture DecodeGainMap(const UltraHdrGainMap& found) {
    GainMapPicture map;
    map.picture = DecodeGainMapJpeg(found.jpeg, &map.grey);
    map.values = found.values;
    return map;
}

GainMapPicture ResampleGainMap(const GainMapPicture& map, TSize photo, TSize version,
                               const TKernelEntry& kernel, int threads) {
    const TSize size = GainMapSize({map.picture.Width(), map.picture.Height()}, photo, version);
    GainMapPicture resampled;
    resampled.grey = map.grey;
    resampled.values = map.values;
    resampled.picture.SetPixelFormat(TPixelFormat::pf24bit);
    // The resampler is given no size of its own, so the destination must have its final one before
    // the call.
    resampled.picture.SetSize(size.Width, size.Height);
    // The resampler takes its source as one it may convert; the map is pf24bit already.
    TBitmap source = map.picture;
    ResampleBitmap(source, resampled.picture, kernel.Kernel, kernel.Radius, {threads});
    return resampled;
}

GainMapPicture ResampleGainMap(const GainMapPicture& map, TSize photo, SourceWindow window, TSize version,
                               const TKernelEntry& kernel, int threads) {
    // A window without width or height stands for the whole photo.
    if (window.width == 0 || window.height == 0) {
        return ResampleGainMap(map, photo, version, kernel, threads);
    }
    const std::int64_t mapWidth = map.picture.Width();
    const std::int64_t mapHeight = map.picture.Height();
    // The near edges round down and the far ones up, so the part covers the whole window. With a
    // 1000-wide map of a 4000-wide photo, a window at 10 that is 101 wide spans 2.5 to 27.75,
    // hence map columns 2 up to 28, 26 in all.
    const int x0 = static_cast<int>(window.x * mapWidth / photo.Width);
    const int y0 = static_cast<int>(window.y * mapHeight / photo.Height);
    const int x1 = static_cast<int>(((window.x + window.width) * mapWidth + photo.Width - 1) / photo.Width);
    const int y1 =
        static_cast<int>(((window.y + window.height) * mapHeight + photo.Height - 1) / photo.Height);
    GainMapPicture part;
    part.grey = map.grey;
    part.values = map.values;
    part.picture.SetPixelFormat(TPixelFormat::pf24bit);
    // Within the map: the window lies within the photo.
    part.picture.SetSize(x1 - x0, y1 - y0);
    for (int y = 0; y < part.picture.Height(); ++y) {
        std::memcpy(part.picture.ScanLine(y), map.picture.ScanLine(y0 + y) + 3 * static_cast<std::size_t>(x0),
                    3 * static_cast<std::size_t>(part.picture.Width()));
    }
    // The window's size now plays the photo's role, which keeps the map's scale to the picture.
    return ResampleGainMap(part, {window.width, window.height}, version, kernel, threads);
}

EncodedGainMap EncodeGainMap(const GainMapPicture& map) {
    return {EncodeGainMapJpeg(map.picture, map.grey, kGainMapQuality), map.values};
}

std::vector<std::uint8_t> WithGainMap(std::span<const std::uint8_t> picture, const EncodedGainMap& map) {
    return WriteUltraHdr(picture, map.jpeg, map.values);
}

} // namespace varnelio
