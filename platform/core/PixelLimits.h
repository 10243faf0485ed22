#pragma once
// The largest picture we agree to decode, in pixels. 256 million pixels is a 16000 x 16000 scan:
// three such 24-bit copies (decoded picture, working bitmap, resampler intermediate at worst)
// stay within a desktop's memory, while a header claiming 65500 x 65500 is refused before any
// large allocation.

#include <cstdint>

namespace varnelio {

inline constexpr std::int64_t kMaxPicturePixels = 256'000'000;

inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && (width == 0 || height <= kMaxPicturePixels / width);
}

} // namespace varnelio
