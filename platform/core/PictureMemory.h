#pragma once
// Room for a whole decoded picture, left uninitialised. On Linux a large block is asked for in huge
// pages: the system clears every fresh page on its first use, one fault at a time, and for a
// 24-megapixel picture in 4 KiB pages that took as long as a third of libwebp's decoding here.
//
//   PictureMemory pixels(stride * height);   // std::bad_alloc
//   decode(pixels.Data(), pixels.Size());

#include "platform/core/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varnelio {

// What a block may take beyond its size: huge pages are whole.
inline constexpr std::size_t kPictureMemoryRounding = kHugePageBytes;

class PictureMemory {
public:
    PictureMemory() = default;
    explicit PictureMemory(std::size_t bytes);

    std::uint8_t* Data() const { return block_.get(); }
    std::size_t Size() const { return size_; }

private:
    struct Release {
        void operator()(std::uint8_t* block) const noexcept;
    };
    std::unique_ptr<std::uint8_t, Release> block_;
    std::size_t size_ = 0;
};

} // namespace varnelio
