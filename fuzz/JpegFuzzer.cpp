// JPEG header reading, then decoding.

#include "fuzz/FuzzCaps.h"
#include "pipeline/JpegDecoder.h"
#include "platform/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const JpegHeader header = ReadJpegHeader(bytes);
        // The header's size is tested before DecodeJpeg runs: 256 by 256 is exactly the cap of
        // 65536 pixels and is decoded, while 257 by 256 returns here.
        if (!fuzz::SmallEnough(header.width, header.height)) {
            return 0;
        }
        TBitmap bitmap = DecodeJpeg(bytes);
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const Exception&) {
    }
    return 0;
}
