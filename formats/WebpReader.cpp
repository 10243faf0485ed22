#include "formats/WebpReader.h"

#include "formats/ExifBlock.h"
#include "formats/FormatErrors.h"
#include "formats/SampleRows.h"
#include "formats/WebpDemuxLibrary.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileStreams.h"
#include "platform/core/PictureMemory.h"
#include "webp/WebpLibrary.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <vector>

namespace varnelio {

namespace {

// The first bytes read for the headers alone; files whose headers go further are read whole.
constexpr std::size_t kHeadBytes = 64 << 10;

// libwebp's own buffers besides the picture: the lossy decoder's macroblock rows and caches, twice
// over when it decodes on two threads.
constexpr std::int64_t kLibraryBytes = 2 << 20;
constexpr std::int64_t kLibraryBytesPerColumn = 128;

// libwebp's status as the kind of failure it tells of.
[[noreturn]] void ThrowStatus(VP8StatusCode status) {
    const std::string code = "VP8StatusCode " + std::to_string(static_cast<int>(status));
    switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
        throw ETruncatedPicture("WebP", code);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        throw EUnsupportedPicture("WebP", "variante du format", code);
    case VP8_STATUS_OUT_OF_MEMORY:
        throw EOutOfMemory(code);
    default:
        throw EDamagedPicture("WebP", code);
    }
}

WebPBitstreamFeatures Features(std::span<const std::uint8_t> bytes) {
    WebPBitstreamFeatures features{};
    const VP8StatusCode status =
        Libwebp().WebPGetFeaturesInternal(bytes.data(), bytes.size(), &features, WEBP_DECODER_ABI_VERSION);
    if (status != VP8_STATUS_OK) {
        ThrowStatus(status);
    }
    RequirePictureSize(features.width, features.height);
    return features;
}

// The features from the file's first bytes, or from the whole file when its headers go further.
WebPBitstreamFeatures HeadFeatures(std::FILE* file, const FileHead& head) {
    WebPBitstreamFeatures features{};
    if (Libwebp().WebPGetFeaturesInternal(head.bytes.data(), head.bytes.size(), &features,
                                          WEBP_DECODER_ABI_VERSION) == VP8_STATUS_NOT_ENOUGH_DATA &&
        head.bytes.size() < static_cast<std::size_t>(head.size)) {
        return Features(ReadWholeStream(file));
    }
    return Features(head.bytes);
}

// What reading holds at its peak: the file, the picture it decodes into (whole huge pages; a
// first frame onto the canvas, kept with the canvas before it), the lossless decoder's whole
// picture of 32-bit pixels and an alpha plane.
PhotoFrame FrameOf(const WebPBitstreamFeatures& f, std::int64_t fileBytes, TSize rows) {
    const std::int64_t pixels = std::int64_t{f.width} * f.height;
    std::int64_t bytes = fileBytes + kLibraryBytes + kLibraryBytesPerColumn * f.width;
    if (f.has_animation != 0) {
        bytes += 3 * 4 * pixels;
    } else {
        bytes += std::int64_t{rows.Width} * rows.Height * (f.has_alpha != 0 ? 4 : 3) +
                 static_cast<std::int64_t>(kPictureMemoryRounding);
        bytes += f.format != 1 || f.has_alpha != 0 ? 4 * pixels : 0;
        bytes += f.has_alpha != 0 ? pixels : 0;
    }
    return {f.width, f.height, bytes};
}

// Eight times the web version's size on both sides, when that is smaller than the picture.
// libwebp's rescaler averages areas, coarser than the exact resampling: at four times, as JPEG
// photos are read, the corpus's large WebP photo came out at 33.6 dB PSNR of its exact web version;
// at eight times, 37.2 dB.
TSize RowsFor(const WebPBitstreamFeatures& f, int reducedForLongSide) {
    const TSize stored{f.width, f.height};
    if (reducedForLongSide <= 0 || f.has_animation != 0) {
        return stored;
    }
    const TSize web = OutputSize(f.width, f.height, reducedForLongSide);
    const TSize reduced{8 * web.Width, 8 * web.Height};
    return reduced.Width < stored.Width && reduced.Height < stored.Height ? reduced : stored;
}

struct AnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const noexcept {
        Libwebpdemux().WebPAnimDecoderDelete(decoder);
    }
};
struct DemuxDeleter {
    void operator()(WebPDemuxer* demuxer) const noexcept { Libwebpdemux().WebPDemuxDelete(demuxer); }
};

std::vector<std::uint8_t> Chunk(WebPDemuxer* demuxer, const char* fourcc) {
    WebPChunkIterator chunk{};
    std::vector<std::uint8_t> bytes;
    if (Libwebpdemux().WebPDemuxGetChunk(demuxer, fourcc, 1, &chunk) != 0) {
        bytes.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    }
    Libwebpdemux().WebPDemuxReleaseChunkIterator(&chunk);
    return bytes;
}

} // namespace

struct WebpReader::State {
    std::vector<std::uint8_t> file;
    WebPBitstreamFeatures features{};
    TSize rows;
    int next = 0;

    // A still picture, decoded whole into `pixels` when its first rows are asked for.
    PictureMemory pixels;
    std::size_t stride = 0;
    bool useThreads = false;
    bool decoded = false;

    // An animation's first frame on its canvas, red, green, blue, alpha.
    std::unique_ptr<WebPAnimDecoder, AnimationDeleter> animation;
    const std::uint8_t* canvas = nullptr;

    void StartStill() {
        stride = static_cast<std::size_t>(rows.Width) * (features.has_alpha != 0 ? 4 : 3);
        pixels = PictureMemory(stride * static_cast<std::size_t>(rows.Height));
    }

    // Decoded whole, libwebp filters and converts rows on a second thread while it parses the
    // next ones; decoded a little at a time as the resampler asks, it cannot (the rows it reports
    // done are not safe to read while its thread runs). On two cores the corpus's 24-megapixel
    // photo converted in 270 ms this way, 345 ms decoded a little at a time on one thread.
    void DecodeStill() {
        WebPDecoderConfig config;
        Libwebp().WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION);
        config.options.use_threads = useThreads ? 1 : 0;
        config.output.colorspace = features.has_alpha != 0 ? MODE_RGBA : MODE_BGR;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.Data();
        config.output.u.RGBA.stride = static_cast<int>(stride);
        config.output.u.RGBA.size = pixels.Size();
        if (rows.Width != features.width || rows.Height != features.height) {
            config.options.use_scaling = 1;
            config.options.scaled_width = rows.Width;
            config.options.scaled_height = rows.Height;
        }
        const VP8StatusCode status = Libwebp().WebPDecode(file.data(), file.size(), &config);
        if (status != VP8_STATUS_OK) {
            ThrowStatus(status);
        }
        decoded = true;
    }

    void StartAnimation() {
        WebPAnimDecoderOptions options;
        Libwebpdemux().WebPAnimDecoderOptionsInitInternal(&options, WEBP_DEMUX_ABI_VERSION);
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        const WebPData data{file.data(), file.size()};
        animation.reset(Libwebpdemux().WebPAnimDecoderNewInternal(&data, &options, WEBP_DEMUX_ABI_VERSION));
        std::uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!animation || Libwebpdemux().WebPAnimDecoderGetNext(animation.get(), &frame, &timestamp) == 0) {
            throw EDamagedPicture::Because("WebP", "animation incorrecte");
        }
        canvas = frame;
    }
};

WebpReader::WebpReader(std::FILE* file, const PhotoReadOptions& options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    const FileHead head = ReadStreamHead(file, kHeadBytes);
    s.features = HeadFeatures(file, head);
    s.rows = RowsFor(s.features, options.reducedForLongSide);
    s.useThreads = options.threads >= 2;
    if (options.check) {
        options.check(FrameOf(s.features, head.size, s.rows));
    }
    s.file = ReadWholeStream(file);
    if (s.features.has_animation != 0) {
        s.StartAnimation();
    } else {
        s.StartStill();
    }
    if (options.keepMetadata) {
        const WebPData data{s.file.data(), s.file.size()};
        const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(
            Libwebpdemux().WebPDemuxInternal(&data, 0, nullptr, WEBP_DEMUX_ABI_VERSION));
        if (demuxer) {
            metadata_.exif = ExifBlockOf(Chunk(demuxer.get(), "EXIF"));
            metadata_.iccProfile = Chunk(demuxer.get(), "ICCP");
        }
    }
}

WebpReader::~WebpReader() = default;

TSize WebpReader::StoredSize() const {
    return {state_->features.width, state_->features.height};
}

TSize WebpReader::RowSize() const {
    return state_->rows;
}

void WebpReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    const std::size_t width = static_cast<std::size_t>(s.rows.Width);
    if (s.animation) {
        for (int i = 0; i < count; ++i, ++s.next) {
            ToBgrRow(s.canvas + width * 4 * static_cast<std::size_t>(s.next), {4, 255}, s.rows.Width,
                     rows[i]);
        }
        return;
    }
    if (!s.decoded) {
        s.DecodeStill();
    }
    for (int i = 0; i < count; ++i, ++s.next) {
        const std::uint8_t* row = s.pixels.Data() + s.stride * static_cast<std::size_t>(s.next);
        if (s.features.has_alpha != 0) {
            ToBgrRow(row, {4, 255}, s.rows.Width, rows[i]);
        } else {
            std::memcpy(rows[i], row, width * 3);
        }
    }
}

PhotoFrame ReadWebpFrame(std::FILE* file) {
    const FileHead head = ReadStreamHead(file, kHeadBytes);
    const WebPBitstreamFeatures features = HeadFeatures(file, head);
    return FrameOf(features, head.size, {features.width, features.height});
}

} // namespace varnelio
