/*
 * Takes the EXIF chunk out of a WebP file, and wraps a bare payload in a minimal JPEG so that the
 * reader used for JPEG photos can read it too.
 */
#include "tests/encoders/EncodedExif.h"

#include <memory>
#include <webp/mux.h>

namespace varnelio::test {

std::vector<std::uint8_t> WebpExifPayload(const std::vector<std::uint8_t>& webp) {
    const WebPData data{webp.data(), webp.size()};
    // The 0 asks for no copy: the mux and the chunk point into the caller's bytes.
    const std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxCreate(&data, 0), WebPMuxDelete);
    WebPData chunk{nullptr, 0};
    if (mux == nullptr || WebPMuxGetChunk(mux.get(), "EXIF", &chunk) != WEBP_MUX_OK) {
        return {};
    }
    return {chunk.bytes, chunk.bytes + chunk.size};
}

ReadBackExif ReadExifPayload(const std::vector<std::uint8_t>& payload) {
    // A JPEG made of the one APP1 segment that carries the payload.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1};
    // Counts the 6 bytes of the mark and the 2 of the length itself: a payload of 100 gives 108,
    // written high byte first as 00 6C.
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
