/*
 * Writes bitmaps as WebP and reads them back with libwebp. EncodeWebp checks the size, has
 * EncodePicture compress the pixels into a memory writer, then passes the result through WithExif,
 * which rebuilds the file with libwebpmux when there is camera data to add. DecodeWebp decodes
 * straight into a bitmap sized from the file's header. Buffers allocated by the libraries are
 * copied into vectors before they are released.
 */
#include "encoders/WebpCodec.h"

#include "encoders/WebpMuxLibrary.h"
#include "pipeline/TrueColourView.h"
#include "platform/core/Exceptions.h"
#include "webp/WebpLibrary.h"

#include <memory>
#include <string>
#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace varnelio {

namespace {

// libwebp's reason, as the kind of failure it is.
[[noreturn]] void ThrowEncodingError(WebPEncodingError error) {
    const std::string reason = "WebPEncodingError " + std::to_string(static_cast<int>(error));
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        throw EOutOfMemory(reason);
    default:
        throw EEncodingError("WebP", reason);
    }
}

// Frees the buffers inside the picture and not the struct itself, which lives on EncodePicture's
// stack; MemoryWriterClear does the same for the writer.
struct PictureFree {
    void operator()(WebPPicture* picture) const { Libwebp().WebPPictureFree(picture); }
};
struct MemoryWriterClear {
    void operator()(WebPMemoryWriter* writer) const { Libwebp().WebPMemoryWriterClear(writer); }
};
struct MuxDelete {
    void operator()(WebPMux* mux) const { Libwebpmux().WebPMuxDelete(mux); }
};

// A side of 16383 passes and one of 16384 throws.
void RequireWebpSize(const TBitmap& picture) {
    if (picture.Width() > kWebpMaxSide || picture.Height() > kWebpMaxSide) {
        throw EOutputTooLarge("WebP", kWebpMaxSide, picture.Width(), picture.Height());
    }
}

std::vector<std::uint8_t> EncodePicture(const TBitmap& picture, int quality, const EncodeOptions& options) {
    WebPConfig config;
    if (!Libwebp().WebPConfigInitInternal(&config, WEBP_PRESET_DEFAULT, 75.f, WEBP_ENCODER_ABI_VERSION)) {
        throw EEncodingError("WebP", "WebPConfigInit: ABI version mismatch");
    }
    config.quality = static_cast<float>(quality);
    if (options.lossless) {
        config.lossless = 1;
        config.exact = 1;
    }
    // Analysis and encoding side by side: the same bytes either way.
    config.thread_level = options.threads > 1 ? 1 : 0;

    WebPPicture webp;
    Libwebp().WebPPictureInitInternal(&webp, WEBP_ENCODER_ABI_VERSION);
    // Taken after the initialisation, because the free reads fields that the initialisation sets.
    // From here on a throw releases the pixels.
    const std::unique_ptr<WebPPicture, PictureFree> owned(&webp);
    webp.width = picture.Width();
    webp.height = picture.Height();
    // Lossless keeps the picture's colours as they are; lossy takes them to YUV on import.
    webp.use_argb = options.lossless ? 1 : 0;
    // One call reads the whole bitmap from row 0 at a fixed distance per row, so the rows must lie
    // in one block, top row first.
    if (!Libwebp().WebPPictureImportBGR(&webp, picture.ScanLine(0),
                                        static_cast<int>(picture.RowDistance()))) {
        throw EOutOfMemory("WebPPictureImportBGR");
    }
    WebPMemoryWriter writer;
    Libwebp().WebPMemoryWriterInit(&writer);
    const std::unique_ptr<WebPMemoryWriter, MemoryWriterClear> written(&writer);
    webp.writer = Libwebp().WebPMemoryWrite;
    webp.custom_ptr = &writer;
    if (!Libwebp().WebPEncode(&config, &webp)) {
        ThrowEncodingError(webp.error_code);
    }
    // The vector is filled before the writer's guard clears its memory on leaving the function.
    return {writer.mem, writer.mem + writer.size};
}

// The camera data goes into an EXIF chunk, whose payload starts at the TIFF header.
std::vector<std::uint8_t> WithExif(std::vector<std::uint8_t> image, std::span<const std::uint8_t> exif) {
    constexpr std::size_t kExifHeader = 6; // "Exif\0\0"
    if (exif.size() <= kExifHeader) {
        return image;
    }
    const WebPData imageData{image.data(), image.size()};
    // The 0 tells libwebpmux not to copy: the mux points into image, which must stay alive and
    // unchanged until the file is assembled. The EXIF chunk below borrows its bytes in the same
    // way.
    const std::unique_ptr<WebPMux, MuxDelete> mux(
        Libwebpmux().WebPMuxCreateInternal(&imageData, 0, WEBP_MUX_ABI_VERSION));
    const WebPData exifData{exif.data() + kExifHeader, exif.size() - kExifHeader};
    WebPData assembled{nullptr, 0};
    // The order matters: a null mux stops the chain before it is used, and assembly runs only once
    // the chunk is set.
    if (mux == nullptr || Libwebpmux().WebPMuxSetChunk(mux.get(), "EXIF", &exifData, 0) != WEBP_MUX_OK ||
        Libwebpmux().WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
        throw EEncodingError("WebP", "WebPMux: EXIF chunk");
    }
    std::vector<std::uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    // The assembled file was allocated by the library, so it goes back through WebPFree rather
    // than delete.
    Libwebp().WebPFree(const_cast<std::uint8_t*>(assembled.bytes));
    return bytes;
}

} // namespace

std::vector<std::uint8_t> EncodeWebp(const TBitmap& picture, int quality, const EncodeOptions& options) {
    RequireWebpSize(picture);
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw EInvalidGraphic::EmptyPicture();
    }
    TBitmap converted;
    return WithExif(EncodePicture(TrueColourView(picture, converted), quality, options), options.exif);
}

void OpenWebpCodecLibraries() {
    Libwebp();
    Libwebpmux();
}

TBitmap DecodeWebp(std::span<const std::uint8_t> bytes) {
    int width = 0;
    int height = 0;
    // Reads the dimensions without decoding pixels, so that the bitmap can be sized first.
    if (!Libwebp().WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
        throw EDamagedPicture("WebP");
    }
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(width, height);
    const std::size_t size =
        static_cast<std::size_t>(picture.RowDistance()) * static_cast<std::size_t>(height);
    // The size passed is the limit of the bitmap's memory: the decoder fails instead of writing
    // beyond it.
    if (Libwebp().WebPDecodeBGRInto(bytes.data(), bytes.size(), picture.ScanLine(0), size,
                                    static_cast<int>(picture.RowDistance())) == nullptr) {
        throw EDamagedPicture("WebP");
    }
    return picture;
}

// For 4000 x 3000 pixels, lossy gives 8 x 12,000,000 + 4,194,304 = 100,194,304 bytes and lossless
// 484,194,304.
std::int64_t WebpEncoderBytes(TSize picture, int, const EncodeOptions& options) {
    const std::int64_t pixels = static_cast<std::int64_t>(picture.Width) * picture.Height;
    constexpr std::int64_t kMegabyte = 1 << 20;
    // Measured peaks, with room: lossy holds the YUV picture, its macroblock analysis and the
    // stream; lossless the ARGB picture, its transforms and hash chains.
    return (options.lossless ? 40 : 8) * pixels + 4 * kMegabyte;
}

} // namespace varnelio
