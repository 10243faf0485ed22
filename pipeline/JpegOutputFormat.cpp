#include "pipeline/ConversionMemory.h"
#include "pipeline/GainMap.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegEncoder.h"
#include "pipeline/OutputFormat.h"

#include <memory>

namespace varnelio {

namespace {

// Measured every 5 from 30 to 95; below 30 and at 100, older figures.
constexpr QualityDistance kJpegDistances[] = {{0, 14.6},   {10, 5.53},  {25, 2.82},  {30, 2.53}, {35, 2.28},
                                              {40, 2.13},  {45, 1.97},  {50, 1.87},  {55, 1.77}, {60, 1.67},
                                              {65, 1.55},  {70, 1.44},  {75, 1.33},  {80, 1.19}, {85, 1.04},
                                              {90, 0.865}, {95, 0.635}, {100, 0.447}};

// The markers every file has (start and end, one frame header, one scan header, one quantisation
// table), the camera data's segment, and one bit per block of the brightness channel: its DC
// coefficient has a code of at least one bit in every scan that carries it.
std::int64_t SmallestJpegBytes(TSize picture, std::size_t exifBytes) {
    constexpr std::int64_t kMarkers = 2 + 2 + 11 + 10 + 69;
    const std::int64_t blocks = (static_cast<std::int64_t>(picture.Width) + 7) / 8 *
                                ((static_cast<std::int64_t>(picture.Height) + 7) / 8);
    return kMarkers + (exifBytes > 0 ? 4 + static_cast<std::int64_t>(exifBytes) : 0) + blocks / 8;
}

// With a gain map, the picture's JPEG is the primary image of an Ultra HDR file.
std::vector<std::uint8_t> EncodeWebJpeg(const TBitmap& picture, int quality, const EncodeOptions& options) {
    std::vector<std::uint8_t> bytes = EncodeJpeg(picture, quality, options);
    return options.gainMap != nullptr ? WithGainMap(bytes, *options.gainMap) : bytes;
}

class WebJpegRowEncoder final : public RowEncoder {
public:
    WebJpegRowEncoder(TSize picture, int quality, const EncodeOptions& options)
        : encoder_(picture, quality, options), gainMap_(options.gainMap) {}
    void Write(const std::uint8_t* const* rows, int count) override { encoder_.Write(rows, count); }
    std::vector<std::uint8_t> Finish() override {
        std::vector<std::uint8_t> bytes = encoder_.Finish();
        return gainMap_ != nullptr ? WithGainMap(bytes, *gainMap_) : bytes;
    }

private:
    JpegRowEncoder encoder_;
    const EncodedGainMap* gainMap_;
};

} // namespace

const OutputFormat& JpegOutputFormat() {
    static const OutputFormat format{
        .name = "jpeg",
        .title = "JPEG",
        .extension = ".jpg",
        .carriesGainMap = true,
        .lowestQuality = 1,
        .typicalDistances = kJpegDistances,
        .encode = EncodeWebJpeg,
        .decode = DecodeJpeg,
        .encoderBytes =
            [](TSize picture, int quality, const EncodeOptions& options) {
                return JpegStreamBytes(picture, quality) +
                       (options.optimize || options.progressive ? JpegCoefficientBytes(picture) : 0);
            },
        .smallestBytes = SmallestJpegBytes,
        .encodeRows = [](TSize picture, int quality,
                         const EncodeOptions& options) -> std::unique_ptr<RowEncoder> {
            return std::make_unique<WebJpegRowEncoder>(picture, quality, options);
        },
    };
    return format;
}

} // namespace varnelio
