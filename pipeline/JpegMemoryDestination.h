#pragma once
// Where the program's compressors write: a buffer in memory that grows by doubling and frees
// itself. It lives outside the function that calls the library, so it may own its memory.
//
//   JpegMemoryBuffer buffer;
//   SetJpegMemoryDestination(&cinfo, &buffer);   // after jpeg_create_compress
//   ... jpeg_finish_compress(&cinfo);           // buffer.Bytes() is the stream

#include "JpegErrorManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace varnelio {

struct JpegMemoryBuffer {
    struct Free {
        void operator()(std::uint8_t* data) const noexcept { std::free(data); }
    };
    std::unique_ptr<std::uint8_t, Free> data; // malloc'd, so the library's callbacks can realloc it
    std::size_t capacity = 0;
    std::size_t size = 0;

    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
};

void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer);

} // namespace varnelio
