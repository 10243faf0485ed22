/*
 * Encodes raw samples with libwebp, then optionally rewraps or patches the finished bytes.
 * WebpPhoto turns a bitmap into samples, encodes them through MakeWebp and passes the result to
 * WithWebpChunks, whose metadata forces the extended layout that WithWebpCanvas needs. Buffers
 * returned by libwebp are copied into vectors and released with the library's own functions, and a
 * failed encoding or assembly becomes an exception.
 */
#include "tests/support/WebpFiles.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>
#include <string>

namespace varnelio::test {

namespace {

// Takes over a buffer that libwebp's simple encoders allocated, so it must be released with
// WebPFree and not with delete. These encoders report failure as size 0.
std::vector<std::uint8_t> Taken(std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        throw std::runtime_error("WebP encoding failed");
    }
    std::vector<std::uint8_t> file(bytes, bytes + size);
    WebPFree(bytes);
    return file;
}

} // namespace

std::vector<std::uint8_t> MakeWebp(int width, int height, const std::vector<std::uint8_t>& rgba,
                                   WebpKind kind, bool alpha) {
    std::uint8_t* out = nullptr;
    if (alpha) {
        const std::size_t size = kind == WebpKind::Lossless
                                     ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
                                     : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 90, &out);
        return Taken(out, size);
    }
    // Dropping every fourth sample keeps the encoder from ever seeing alpha: 2 pixels go from 8
    // bytes to 6, and the stride from width * 4 to width * 3.
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    const std::size_t size = kind == WebpKind::Lossless
                                 ? WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &out)
                                 : WebPEncodeRGB(rgb.data(), width, height, width * 3, 90, &out);
    return Taken(out, size);
}

std::vector<std::uint8_t> WithWebpChunks(const std::vector<std::uint8_t>& webp,
                                         const std::vector<std::uint8_t>& exif,
                                         const std::vector<std::uint8_t>& iccProfile) {
    const WebPData image{webp.data(), webp.size()};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    // The six bytes skipped are the JPEG-only header, so camera data of six bytes or fewer adds no
    // chunk. The final 1 makes the muxer copy the data.
    if (exif.size() > 6) {
        const WebPData chunk{exif.data() + 6, exif.size() - 6};
        WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    }
    if (!iccProfile.empty()) {
        const WebPData chunk{iccProfile.data(), iccProfile.size()};
        WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
    }
    WebPData assembled{};
    const WebPMuxError error = WebPMuxAssemble(mux, &assembled);
    // The assembled bytes are independent of the muxer, so it is deleted before the error check
    // and both outcomes release it.
    WebPMuxDelete(mux);
    if (error != WEBP_MUX_OK) {
        throw std::runtime_error("WebP muxing failed");
    }
    std::vector<std::uint8_t> file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return file;
}

std::vector<std::uint8_t> WebpPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            // A pf24bit row holds blue, green, red; the encoder wants red first. The 255 only
            // fills the fourth place and is dropped by MakeWebp.
            rgba.insert(rgba.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255});
        }
    }
    return WithWebpChunks(MakeWebp(bitmap.Width(), bitmap.Height(), rgba, WebpKind::Lossless, false), exif,
                          iccProfile);
}

std::vector<std::uint8_t> MakeWebpAnimation(int width, int height,
                                            const std::vector<std::vector<std::uint8_t>>& frames) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (const auto& frame : frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Must be set before the import, which fills either the ARGB or the YUV planes according
        // to it; lossless coding works on ARGB.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureImportRGBA(&picture, frame.data(), width * 4);
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // A null picture ends the animation and gives the last frame its duration: two frames start at
    // 0 and 100, and this call closes at 200.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData assembled{};
    const int assembledOk = WebPAnimEncoderAssemble(encoder, &assembled);
    WebPAnimEncoderDelete(encoder);
    if (assembledOk == 0) {
        throw std::runtime_error("WebP animation failed");
    }
    std::vector<std::uint8_t> file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return file;
}

std::vector<std::uint8_t> WithWebpCanvas(std::vector<std::uint8_t> webp, std::uint32_t width,
                                         std::uint32_t height) {
    const std::string bytes(webp.begin(), webp.end());
    const std::size_t at = bytes.find("VP8X");
    if (at == std::string::npos) {
        throw std::invalid_argument("no extended header");
    }
    // The chunk's data: flags (4 bytes), then width - 1 and height - 1 on 24 bits each.
    const std::size_t canvas = at + 8 + 4;
    for (int i = 0; i < 3; ++i) {
        // Low byte first: a width of 1000 is stored as 999, bytes E7 03 00. Only the header
        // changes, so the image data keeps its real size.
        webp[canvas + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((width - 1) >> (8 * i));
        webp[canvas + 3 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((height - 1) >> (8 * i));
    }
    return webp;
}

} // namespace varnelio::test
