#pragma once
// The whole-picture coefficient buffers libjpeg-turbo keeps for a file of several scans, and the
// memory they are cut from: the batch's reader and bench/DecodeFloor.cpp both prepare it this way,
// so that the floor decodes as the batch does.
//
//   const std::int64_t bytes = DecoderCoefficientBytes(&cinfo);   // after jpeg_read_header
//   OfferHugePagesToCoefficients(bytes);                           // before jpeg_start_decompress

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace varnelio {

// As the library lays them out; 0 for a file of one scan, which needs none.
std::int64_t DecoderCoefficientBytes(j_decompress_ptr cinfo);

// Where the buffers take 8 MB or more: the library clears them all, and in 4 KiB pages the faults
// took a quarter of an 18-megapixel photo's decoding, so the heap's next blocks are offered huge
// pages (FreedMemory.h).
void OfferHugePagesToCoefficients(std::int64_t coefficientBytes);

} // namespace varnelio
