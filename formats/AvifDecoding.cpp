/*
 * Reads an AVIF picture through libavif in two stages. Constructing an AvifFile configures a
 * decoder and parses the file, after which the accessors answer from the parsed image. Decode and
 * DecodeRows first go through DecodeNow, which decodes the planes once and keeps them in the
 * shared State, then size a sample buffer and convert the planes to RGB. The conversion runs anew
 * on every call, the decoding does not. A libavif result other than OK becomes an AvifRefusal, and
 * a decoder or image that cannot be created becomes std::bad_alloc.
 */
#include "formats/AvifDecoding.h"

#include "avif/AvifLibrary.h"
#include "formats/AvifSourceIO.h"
#include "formats/ExifBlock.h"
#include "formats/NclxColours.h"

#include <avif/avif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace varnelio {

namespace {

// avifDecoderDestroy also frees the image and the IO object that the decoder owns, so
// decoder->image must not be given to an ImageDestroy pointer.
struct DecoderDestroy {
    void operator()(avifDecoder* decoder) const noexcept { Libavif().avifDecoderDestroy(decoder); }
};
struct ImageDestroy {
    void operator()(avifImage* image) const noexcept { Libavif().avifImageDestroy(image); }
};

// Throws on any result but OK. The decoder is passed for its diagnostic text, which is appended
// after a colon when there is one.
void Require(avifResult result, const avifDecoder& decoder) {
    if (result != AVIF_RESULT_OK) {
        std::string reason = Libavif().avifResultToString(result);
        if (decoder.diag.error[0] != '\0') {
            reason += std::string(": ") + decoder.diag.error;
        }
        throw AvifRefusal{reason};
    }
}

// A colour box that leaves both its primaries and its tone curve unspecified (or none, which
// libavif reads so) says nothing of the colours.
bool DescribesColours(const avifImage& image) {
    // The matrix and the range are not looked at: a box that sets only those still counts as
    // saying nothing.
    return image.colorPrimaries != AVIF_COLOR_PRIMARIES_UNSPECIFIED ||
           image.transferCharacteristics != AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED;
}

// The camera data from its TIFF header on: libavif 0.11 drops the Exif item's count of the bytes
// before the header but not those bytes (and some writers put "Exif\0\0" there).
std::span<const std::uint8_t> FromTiffHeader(std::span<const std::uint8_t> exif) {
    // Adding 4 to `at`, rather than taking 4 from the size, keeps a block shorter than four bytes
    // from wrapping the unsigned bound. With "Exif\0\0" in front, the match comes at 6. The result
    // is a view into the same memory, not a copy.
    for (std::size_t at = 0; at + 4 <= exif.size(); ++at) {
        const std::uint8_t* b = exif.data() + at;
        if ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
            (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)) {
            return exif.subspan(at);
        }
    }
    return {};
}

} // namespace

struct AvifFile::State {
    std::unique_ptr<avifDecoder, DecoderDestroy> decoder;
    bool keepMetadata = false;
    // Set once avifDecoderNextImage has succeeded; until then the image has its parsed properties
    // but no planes to convert.
    bool decoded = false;
};

AvifFile::AvifFile(const ByteSource& bytes, int threads, bool keepMetadata)
    : state_(std::make_unique<State>()) {
    state_->keepMetadata = keepMetadata;
    state_->decoder.reset(Libavif().avifDecoderCreate());
    avifDecoder* decoder = state_->decoder.get();
    if (decoder == nullptr) {
        throw std::bad_alloc();
    }
    // The choices below have to be made before avifDecoderParse, which acts on them. If anything
    // later in the constructor throws, state_ already owns the decoder and destroys it.
    decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
    decoder->maxThreads = std::max(1, threads);
    // The still image a viewer shows, not an animation's frames; a file as avifdec --no-strict
    // reads it (libheif takes what libavif still refuses).
    decoder->requestedSource = AVIF_DECODER_SOURCE_PRIMARY_ITEM;
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    decoder->ignoreExif = keepMetadata ? AVIF_FALSE : AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // The decoder takes ownership of the IO object and frees it with itself.
    Libavif().avifDecoderSetIO(decoder, NewAvifSourceIO(bytes));
    Require(Libavif().avifDecoderParse(decoder), *decoder);
    if (decoder->image->width == 0 || decoder->image->height == 0) {
        throw AvifRefusal{"empty picture"};
    }
    // dav1d refuses a frame larger than the stated picture before allocating it, whatever size
    // its stream announces (a frame header can override the sequence header's).
    const std::uint64_t stated =
        (std::uint64_t{decoder->image->width} + 64) * (std::uint64_t{decoder->image->height} + 64);
    // The limit counts pixels: for 1920 x 1080 it is 1984 * 1144 = 2269696. The product is formed
    // in 64 bits, and the minimum with libavif's own limit means it can only be lowered, which
    // also makes the narrowing cast lossless. It must be in place before the first
    // avifDecoderNextImage.
    decoder->imageSizeLimit =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(stated, decoder->imageSizeLimit));
}

AvifFile::~AvifFile() = default;

// This is the stored width, before the crop and turns that Transforms() reports.
int AvifFile::Width() const {
    return static_cast<int>(state_->decoder->image->width);
}

int AvifFile::Height() const {
    return static_cast<int>(state_->decoder->image->height);
}

int AvifFile::Depth() const {
    return static_cast<int>(state_->decoder->image->depth);
}

bool AvifFile::HasAlpha() const {
    return state_->decoder->alphaPresent != AVIF_FALSE;
}

// Counts three full-size planes whatever the chroma layout, so 4:2:0, which needs half of that, is
// overestimated. A 4000 x 3000 picture of 10 bits without alpha gives 12000000 * 2 * 3 = 72000000.
std::int64_t AvifFile::PlaneBytes() const {
    const avifImage& image = *state_->decoder->image;
    const std::int64_t pixels = std::int64_t{image.width} * image.height;
    const std::int64_t sampleBytes = image.depth > 8 ? 2 : 1;
    return pixels * sampleBytes * (3 + (HasAlpha() ? 1 : 0));
}

AvifTransforms AvifFile::Transforms() const {
    const avifImage& image = *state_->decoder->image;
    AvifTransforms transforms;
    if ((image.transformFlags & AVIF_TRANSFORM_CLAP) != 0) {
        avifCropRect rect{};
        avifDiagnostics diag{};
        // The box holds fractions; libavif turns them into a rectangle of whole pixels and returns
        // false when they do not make a valid one. The picture is then refused rather than shown
        // uncropped.
        if (!Libavif().avifCropRectConvertCleanApertureBox(&rect, &image.clap, image.width, image.height,
                                                           image.yuvFormat, &diag)) {
            throw AvifRefusal{"clean aperture"};
        }
        transforms.crop = true;
        transforms.cropX = static_cast<int>(rect.x);
        transforms.cropY = static_cast<int>(rect.y);
        transforms.cropWidth = static_cast<int>(rect.width);
        transforms.cropHeight = static_cast<int>(rect.height);
    }
    if ((image.transformFlags & AVIF_TRANSFORM_IROT) != 0) {
        transforms.quarterTurns = image.irot.angle & 3;
    }
    if ((image.transformFlags & AVIF_TRANSFORM_IMIR) != 0) {
        transforms.mirror = image.imir.mode & 1;
    }
    return transforms;
}

AvifMetadata AvifFile::Metadata() const {
    const avifImage& image = *state_->decoder->image;
    AvifMetadata result;
    PhotoMetadata& metadata = result.metadata;
    metadata.upright = true;
    // Camera data or a profile over its size limit is left out without refusing the picture.
    if (state_->keepMetadata && image.exif.size > 0 &&
        static_cast<std::int64_t>(image.exif.size) <= kMaxExifBytes) {
        const std::span<const std::uint8_t> tiff = FromTiffHeader({image.exif.data, image.exif.size});
        if (!tiff.empty()) {
            metadata.exif = ExifBlockOf(tiff);
        }
    }
    if (state_->keepMetadata && image.icc.size > 0 &&
        static_cast<std::int64_t>(image.icc.size) <= kMaxIccProfileBytes) {
        // Copied, because the image's own bytes go when the decoder does.
        metadata.iccProfile.assign(image.icc.data, image.icc.data + image.icc.size);
    }
    if (!DescribesColours(image)) {
        return result;
    }
    // Stays empty when only the tone curve is stated, so that ColoursOfNclx can tell missing
    // primaries from given ones. Otherwise it holds x and y for red, green, blue and white, in
    // that order.
    std::optional<std::array<double, 8>> primaries;
    if (image.colorPrimaries != AVIF_COLOR_PRIMARIES_UNSPECIFIED) {
        float values[8];
        Libavif().avifColorPrimariesGetValues(image.colorPrimaries, values);
        primaries.emplace();
        std::copy(values, values + 8, primaries->begin());
    }
    NclxColours colours =
        ColoursOfNclx(image.transferCharacteristics, primaries, static_cast<int>(image.depth));
    result.hdr = std::move(colours.hdr);
    // With an HDR curve the numbers replace the profile. Without one a kept profile wins, and the
    // numbers are used only if there is none, including when it was dropped above for its size or
    // because metadata is not kept.
    if (result.hdr) {
        metadata.iccProfile.clear(); // it describes the HDR samples, not the SDR ones read
        metadata.colours = colours.colours;
    } else if (metadata.iccProfile.empty()) {
        metadata.colours = colours.colours;
    }
    return result;
}

std::int64_t AvifDecodingBytes(std::int64_t planeBytes, std::int64_t pixels, int channels, int depth,
                               std::int64_t fileBytes) {
    // dav1d's frame buffers and threads besides the planes.
    constexpr std::int64_t kLibraryBytes = 48 << 20;
    // For 12000000 pixels, 3 channels and 10 bits, the samples add 72000000 bytes to the planes,
    // the file and the fixed 50331648.
    return planeBytes + pixels * channels * (depth > 8 ? 2 : 1) + fileBytes + kLibraryBytes;
}

namespace {

// Room for `rows` rows of the picture's width.
void Size(AvifSamples& samples, int width, int rows, int depth, bool alpha) {
    samples.width = width;
    samples.height = rows;
    samples.channels = alpha ? 4 : 3;
    samples.depth = depth;
    const std::size_t sampleBytes = depth > 8 ? 2 : 1;
    samples.rowBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(samples.channels) * sampleBytes;
    // Resizing a band that is passed in again reuses its storage when the capacity suffices.
    samples.bytes.resize(samples.rowBytes * static_cast<std::size_t>(rows));
    // A reused band still has the offset DecodeRows gave it last time; it must be cleared before
    // the new one is set.
    samples.first = 0;
}

// `samples` must already have been through Size with the height of `image`, since libavif writes
// every row of the image it is given. Alpha takes precedence over bgr. libavif scales the values
// when samples.depth differs from the picture's depth.
void ToRgb(const avifImage& image, const avifDecoder& decoder, AvifSamples& samples) {
    avifRGBImage rgb;
    Libavif().avifRGBImageSetDefaults(&rgb, &image);
    rgb.format = samples.channels == 4 ? AVIF_RGB_FORMAT_RGBA
                 : samples.bgr         ? AVIF_RGB_FORMAT_BGR
                                       : AVIF_RGB_FORMAT_RGB;
    rgb.depth = static_cast<std::uint32_t>(samples.depth);
    rgb.alphaPremultiplied = AVIF_FALSE; // libavif divides a premultiplied picture's colours out
    rgb.pixels = samples.bytes.data();
    rgb.rowBytes = static_cast<std::uint32_t>(samples.rowBytes);
    Require(Libavif().avifImageYUVToRGB(&image, &rgb), decoder);
}

} // namespace

void AvifFile::DecodeNow() {
    if (!state_->decoded) {
        Require(Libavif().avifDecoderNextImage(state_->decoder.get()), *state_->decoder);
        // Set before the trial conversion because DecodeRows calls DecodeNow again: with the flag
        // still false the two would recurse and ask the decoder for a further image.
        state_->decoded = true;
        AvifSamples first;
        DecodeRows(0, 1, 8, false, false, first);
    }
}

AvifSamples AvifFile::Decode(int depth, bool alpha) {
    DecodeNow();
    AvifSamples samples;
    Size(samples, Width(), Height(), depth, alpha);
    ToRgb(*state_->decoder->image, *state_->decoder, samples);
    return samples;
}

void AvifFile::DecodeRows(int top, int count, int depth, bool alpha, bool bgr, AvifSamples& band) {
    DecodeNow();
    const avifImage& image = *state_->decoder->image;
    // One chroma row above and below the rows, on a chroma row's boundary.
    const int chromaRows = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV420 ? 2 : 1;
    // For 4:2:0 with top 11 and count 4, `from` is 9 / 2 * 2 = 8 and `to` is 17. An odd start
    // would split a chroma row, and avifImageSetViewRect refuses that.
    const int from = std::max(0, top - 2) / chromaRows * chromaRows;
    const int to = std::min(Height(), top + count + 2);
    const avifCropRect rect{0, static_cast<std::uint32_t>(from), image.width,
                            static_cast<std::uint32_t>(to - from)};
    // The view only points into the decoder's planes, so destroying it leaves them intact, and it
    // must not outlive the decoded image.
    const std::unique_ptr<avifImage, ImageDestroy> view(Libavif().avifImageCreateEmpty());
    if (view == nullptr) {
        throw std::bad_alloc();
    }
    Require(Libavif().avifImageSetViewRect(view.get(), &image, &rect), *state_->decoder);
    // Records the order really written: a request for bgr is dropped for deeper samples or with
    // alpha. ToRgb reads this flag, so it is set first.
    band.bgr = bgr && depth == 8 && !alpha;
    Size(band, Width(), to - from, depth, alpha);
    ToRgb(*view, *state_->decoder, band);
    // Hides the extra rows without moving any bytes. With top 11 and `from` 8, Row(0) starts three
    // rows into the buffer, which still holds the neighbouring rows on both sides.
    band.first = static_cast<std::size_t>(top - from) * band.rowBytes;
    band.height = count;
}

} // namespace varnelio
