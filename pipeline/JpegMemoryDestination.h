#pragma once
// Where the program's JPEG compressor writes: blocks in memory, each twice the last up to a few
// megabytes, so the stream never exists twice while it grows (a buffer grown by doubling would be
// copied, and up to twice the stream's size). It lives outside the function that calls the
// library, so it may own its memory.
//
//   JpegMemoryBuffer buffer;
//   SetJpegMemoryDestination(&cinfo, &buffer);   // after jpeg_create_compress
//   ... jpeg_finish_compress(&cinfo);
//   std::vector<uint8_t> stream = buffer.Take();  // the blocks freed as they are copied

#include "pipeline/JpegErrorManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnelio {

class JpegMemoryBuffer {
public:
    JpegMemoryBuffer() = default;
    JpegMemoryBuffer(const JpegMemoryBuffer&) = delete;
    JpegMemoryBuffer& operator=(const JpegMemoryBuffer&) = delete;
    ~JpegMemoryBuffer();

    // The stream in one piece; the buffer is empty afterwards.
    std::vector<std::uint8_t> Take();

    // For the destination's callbacks, which must not throw: a new block after the last, or null.
    std::uint8_t* Grow(std::size_t* capacity);
    // The stream ends with this many bytes of the last block unwritten.
    void Finish(std::size_t unused);

private:
    struct Block;
    Block* first_ = nullptr;
    Block* last_ = nullptr;
    std::size_t lastUsed_ = 0;
};

void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer);

} // namespace varnelio
