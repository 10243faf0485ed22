#include "pipeline/GainMap.h"

#include "pipeline/GainMapJpeg.h"
#include "resample/Resample.h"
#include "ultrahdr/UltraHdrWriter.h"

namespace varnelio {

namespace {

int ScaledSide(int map, int photo, int version) {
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
    resampled.picture.SetSize(size.Width, size.Height);
    // The resampler takes its source as one it may convert; the map is pf24bit already.
    TBitmap source = map.picture;
    ResampleBitmap(source, resampled.picture, kernel.Kernel, kernel.Radius, {threads});
    return resampled;
}

EncodedGainMap EncodeGainMap(const GainMapPicture& map) {
    return {EncodeGainMapJpeg(map.picture, map.grey, kGainMapQuality), map.values};
}

std::vector<std::uint8_t> WithGainMap(std::span<const std::uint8_t> picture, const EncodedGainMap& map) {
    return WriteUltraHdr(picture, map.jpeg, map.values);
}

} // namespace varnelio
