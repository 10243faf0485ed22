#pragma once
// Caps applied at the start of each fuzz target, so the fuzzer spends its time in the parsers
// rather than in allocating and filling huge pictures. The readers' own limits are tested apart.

#include <cstddef>
#include <cstdint>

namespace varnelio::fuzz {

inline constexpr std::int64_t kMaxFuzzPixels = 1 << 16;

inline std::uint32_t Little(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// The width and height a BMP header claims (absolute values), or false when it is too short to say.
inline bool PeekBmpSize(const std::uint8_t* data, std::size_t size, std::int64_t* width,
                        std::int64_t* height) {
    if (size < 26) {
        return false;
    }
    if (Little(data + 14, 4) == 12) {
        *width = Little(data + 18, 2);
        *height = Little(data + 20, 2);
        return true;
    }
    *width = static_cast<std::int32_t>(Little(data + 18, 4));
    *height = static_cast<std::int32_t>(Little(data + 22, 4));
    *width = *width < 0 ? -*width : *width;
    *height = *height < 0 ? -*height : *height;
    return true;
}

inline bool SmallEnough(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width * height <= kMaxFuzzPixels;
}

} // namespace varnelio::fuzz
