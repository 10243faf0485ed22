#include "tests/encoders/EncodedExif.h"

#include <avif/avif.h>
#include <cstring>
#include <jxl/decode.h>
#include <memory>
#include <webp/mux.h>

namespace varnelio::test {

std::vector<std::uint8_t> WebpExifPayload(const std::vector<std::uint8_t>& webp) {
    const WebPData data{webp.data(), webp.size()};
    const std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxCreate(&data, 0), WebPMuxDelete);
    WebPData chunk{nullptr, 0};
    if (mux == nullptr || WebPMuxGetChunk(mux.get(), "EXIF", &chunk) != WEBP_MUX_OK) {
        return {};
    }
    return {chunk.bytes, chunk.bytes + chunk.size};
}

std::vector<std::uint8_t> AvifExifPayload(const std::vector<std::uint8_t>& avif) {
    const std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(),
                                                                       avifDecoderDestroy);
    if (avifDecoderSetIOMemory(decoder.get(), avif.data(), avif.size()) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) {
        return {};
    }
    const avifRWData& exif = decoder->image->exif;
    return {exif.data, exif.data + exif.size};
}

JxlHeader ReadJxlHeader(const std::vector<std::uint8_t>& jxl) {
    const std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> owner(JxlDecoderCreate(nullptr),
                                                                   JxlDecoderDestroy);
    JxlDecoder* decoder = owner.get();
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_BOX);
    JxlDecoderSetKeepOrientation(decoder, JXL_TRUE);
    JxlDecoderSetInput(decoder, jxl.data(), jxl.size());
    JxlDecoderCloseInput(decoder);
    JxlHeader header;
    std::vector<std::uint8_t> box;
    bool exif = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        if (exif && status != JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            box.resize(box.size() - JxlDecoderReleaseBoxBuffer(decoder));
            header.exif.assign(box.begin() + 4, box.end());
            exif = false;
        }
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            JxlDecoderGetBasicInfo(decoder, &info);
            header.orientation = info.orientation;
        } else if (status == JXL_DEC_BOX) {
            JxlBoxType type;
            JxlDecoderGetBoxType(decoder, type, JXL_TRUE);
            if (std::memcmp(type, "Exif", 4) == 0) {
                box.assign(1 << 20, 0);
                JxlDecoderSetBoxBuffer(decoder, box.data(), box.size());
                exif = true;
            }
        } else {
            return header;
        }
    }
}

ReadBackExif ReadExifPayload(const std::vector<std::uint8_t>& payload) {
    // A JPEG made of the one APP1 segment that carries the payload.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    const std::size_t length = payload.size() + 8;
    jpeg.push_back(static_cast<std::uint8_t>(length >> 8));
    jpeg.push_back(static_cast<std::uint8_t>(length & 0xFF));
    for (const char c : {'E', 'x', 'i', 'f', '\0', '\0'}) {
        jpeg.push_back(static_cast<std::uint8_t>(c));
    }
    jpeg.insert(jpeg.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return ReadExifOf(jpeg);
}

} // namespace varnelio::test
