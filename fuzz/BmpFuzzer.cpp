// BMP reading, then the conversion of the result to 24 bits.

#include "fuzz/FuzzCaps.h"
#include "pipeline/BmpReader.h"
#include "platform/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Input too short to peek at still reaches ReadBmp; a claimed 257 by 256 is 65792 pixels, over
    // the cap of 65536, and returns before any bitmap is made.
    if (fuzz::PeekBmpSize(data, size, &width, &height) && !fuzz::SmallEnough(width, height)) {
        return 0;
    }
    try {
        TBitmap bitmap = ReadBmp(std::span<const std::uint8_t>(data, size));
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const Exception&) {
    }
    return 0;
}
