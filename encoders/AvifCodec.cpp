#include "encoders/AvifCodec.h"

#include "avif/AvifLibrary.h"
#include "pipeline/TrueColourView.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <array>
#include <avif/avif.h>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace varnelio {

namespace {

struct ImageDestroy {
    void operator()(avifImage* image) const { Libavif().avifImageDestroy(image); }
};
struct EncoderDestroy {
    void operator()(avifEncoder* encoder) const { Libavif().avifEncoderDestroy(encoder); }
};
struct DecoderDestroy {
    void operator()(avifDecoder* decoder) const { Libavif().avifDecoderDestroy(decoder); }
};
using Image = std::unique_ptr<avifImage, ImageDestroy>;

// An encoding's step that failed, or the decoding of a file of ours.
enum class Step { Encoding, Decoding };

void Require(avifResult result, Step step) {
    if (result == AVIF_RESULT_OK) {
        return;
    }
    std::string reason = Libavif().avifResultToString(result);
    if (result == AVIF_RESULT_OUT_OF_MEMORY) {
        throw EOutOfMemory(std::move(reason));
    }
    if (step == Step::Decoding && result == AVIF_RESULT_TRUNCATED_DATA) {
        throw ETruncatedPicture("AVIF", std::move(reason));
    }
    if (step == Step::Decoding) {
        throw EDamagedPicture("AVIF", std::move(reason));
    }
    throw EEncodingError("AVIF", std::move(reason));
}

// The picture's blue, green, red rows as the encoder's YUV planes, with what a viewer needs to
// show them as sRGB.
Image YuvImage(const TBitmap& picture) {
    Image image(Libavif().avifImageCreate(static_cast<std::uint32_t>(picture.Width()),
                                          static_cast<std::uint32_t>(picture.Height()), 8,
                                          AVIF_PIXEL_FORMAT_YUV420));
    if (image == nullptr) {
        throw EOutOfMemory();
    }
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    avifRGBImage rgb;
    Libavif().avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = const_cast<std::uint8_t*>(picture.ScanLine(0));
    rgb.rowBytes = static_cast<std::uint32_t>(picture.RowDistance());
    Require(Libavif().avifImageRGBToYUV(image.get(), &rgb), Step::Encoding);
    return image;
}

} // namespace

int AvifQuantizer(int quality) {
    static constexpr std::array<std::pair<int, int>, 7> kPoints = {
        {{0, 63}, {10, 50}, {25, 38}, {50, 30}, {75, 21}, {90, 11}, {100, 0}}};
    if (quality <= 0) {
        return kPoints.front().second;
    }
    for (std::size_t i = 1; i < kPoints.size(); ++i) {
        const auto [q1, z1] = kPoints[i];
        if (quality <= q1) {
            const auto [q0, z0] = kPoints[i - 1];
            return static_cast<int>(
                std::lround(z0 + static_cast<double>(z1 - z0) * (quality - q0) / (q1 - q0)));
        }
    }
    return kPoints.back().second;
}

AvifTiles AvifTilesFor(TSize picture) {
    constexpr int kSmallestTileSide = 192;
    constexpr int kMostLog2 = 2;
    const auto log2Of = [](int side) {
        int log2 = 0;
        while (log2 < kMostLog2 && (side >> (log2 + 1)) >= kSmallestTileSide) {
            ++log2;
        }
        return log2;
    };
    return {log2Of(picture.Width), log2Of(picture.Height)};
}

std::vector<std::uint8_t> EncodeAvif(const TBitmap& picture, int quality, const EncodeOptions& options) {
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw EInvalidGraphic::EmptyPicture();
    }
    TBitmap converted;
    Image image = YuvImage(TrueColourView(picture, converted));
    // The item starts at the TIFF header; libavif also sets the rotation and mirroring boxes from
    // its orientation tag, so that viewers, which read those and not the tag, show what a JPEG
    // with this camera data shows.
    constexpr std::size_t kExifHeader = 6; // "Exif\0\0"
    if (options.exif.size() > kExifHeader) {
        Libavif().avifImageSetMetadataExif(image.get(), options.exif.data() + kExifHeader,
                                           options.exif.size() - kExifHeader);
    }
    const std::unique_ptr<avifEncoder, EncoderDestroy> encoder(Libavif().avifEncoderCreate());
    if (encoder == nullptr) {
        throw EOutOfMemory();
    }
    encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->speed = kAvifSpeed;
    encoder->minQuantizer = AvifQuantizer(quality);
    encoder->maxQuantizer = encoder->minQuantizer;
    const AvifTiles tiles = AvifTilesFor({picture.Width(), picture.Height()});
    encoder->tileColsLog2 = tiles.columnsLog2;
    encoder->tileRowsLog2 = tiles.rowsLog2;
    // aom on one thread makes other choices than on several, which all give the same bytes: never
    // fewer than two, so that the bytes do not depend on the cores a photo has.
    encoder->maxThreads = std::max(2, options.threads);
    // aom's quantisation matrices (coarser on fine detail than on broad areas), from its default
    // range's middle, and a quantiser of the chroma's own: about 2 % fewer bytes than avifenc's at
    // the same distance, where either alone gives less, and the matrices from their steepest more
    // at the higher qualities.
    Libavif().avifEncoderSetCodecSpecificOption(encoder.get(), "enable-qm", "1");
    Libavif().avifEncoderSetCodecSpecificOption(encoder.get(), "qm-min", "8");
    if (encoder->minQuantizer > 0) { // aom refuses it losslessly
        Libavif().avifEncoderSetCodecSpecificOption(encoder.get(), "enable-chroma-deltaq", "1");
    }
    avifRWData output = AVIF_DATA_EMPTY;
    const avifResult result = Libavif().avifEncoderWrite(encoder.get(), image.get(), &output);
    std::vector<std::uint8_t> bytes(output.data, output.data + output.size);
    Libavif().avifRWDataFree(&output);
    Require(result, Step::Encoding);
    return bytes;
}

void OpenAvifCodecLibraries() {
    Libavif();
}

TBitmap DecodeAvif(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<avifDecoder, DecoderDestroy> decoder(Libavif().avifDecoderCreate());
    const Image image(Libavif().avifImageCreateEmpty());
    if (decoder == nullptr || image == nullptr) {
        throw EOutOfMemory();
    }
    Require(Libavif().avifDecoderReadMemory(decoder.get(), image.get(), bytes.data(), bytes.size()),
            Step::Decoding);
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(static_cast<int>(image->width), static_cast<int>(image->height));
    avifRGBImage rgb;
    Libavif().avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = picture.ScanLine(0);
    rgb.rowBytes = static_cast<std::uint32_t>(picture.RowDistance());
    Require(Libavif().avifImageYUVToRGB(image.get(), &rgb), Step::Decoding);
    return picture;
}

std::int64_t AvifEncoderBytes(TSize picture, int, const EncodeOptions&) {
    // Widened before multiplying, so that the product is taken in 64 bits. 1000 x 1000 pixels give
    // 24,000,000 + 16,777,216 bytes; quality and options play no part.
    const std::int64_t pixels = static_cast<std::int64_t>(picture.Width) * picture.Height;
    constexpr std::int64_t kMegabyte = 1 << 20;
    // Measured peaks, with room: the YUV planes, aom's frame buffers and analysis, the stream.
    return 24 * pixels + 16 * kMegabyte;
}

} // namespace varnelio
