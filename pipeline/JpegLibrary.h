#pragma once
// The program's own plumbing around libjpeg: an error manager that escapes with longjmp and keeps
// the library's message code (warnings are ignored), a memory source over a byte span, and a
// memory destination that grows as needed.
//
// Functions that call the library set up a JpegErrorManager, call setjmp on its escape buffer and
// hold no C++ object needing destruction below that point; after the library's frames are gone
// they destroy the jpeg_*_struct and throw EJPEG(code).

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace varnelio {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};

// Installs the manager on a compressor or decompressor (before jpeg_create_*).
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);

// Reads from bytes that stay alive for the decompressor's life. An empty input fails with
// JERR_INPUT_EMPTY; input cut short gets an end-of-image marker (a warning, ignored).
void SetJpegMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::size_t size);

// Reads from an open file, a block at a time, with the same ends as the memory source. A read
// error escapes with kJpegFileReadError in place of a library message code.
inline constexpr int kJpegFileReadError = -2;
void SetJpegFileSource(j_decompress_ptr cinfo, std::FILE* file);

// Collects the encoded stream in a malloc'd buffer that grows by doubling.
struct JpegMemoryBuffer {
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
};
void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer);
void FreeJpegMemoryBuffer(JpegMemoryBuffer& buffer);

} // namespace varnelio
