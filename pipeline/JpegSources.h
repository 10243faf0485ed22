#pragma once
// Where the program's decompressors read from: bytes in memory, or an open file a block at a time.
// Both end alike: an empty input fails with JERR_INPUT_EMPTY, and input cut short gets an
// end-of-image marker (a warning, ignored), so the library fills in what is missing.
//
//   SetJpegMemorySource(&cinfo, bytes.data(), bytes.size());   // after jpeg_create_decompress
//   SetJpegFileSource(&cinfo, file);                           // read errors: kJpegFileReadError

#include "pipeline/JpegErrorManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace varnelio {

// The bytes stay alive for the decompressor's life.
void SetJpegMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::size_t size);

// The file stays open for the decompressor's life.
void SetJpegFileSource(j_decompress_ptr cinfo, std::FILE* file);

} // namespace varnelio
