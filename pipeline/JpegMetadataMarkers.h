#pragma once
// Keeping a JPEG's camera data and colour profile while its header is read, within a fixed budget:
// the first Exif APP1 segment and the chunks of one ICC profile (APP2 "ICC_PROFILE"), up to
// kMaxIccProfileBytes. Every other APP1 and APP2 segment is skipped without being kept, so a file
// of thousands of them costs no memory.
//
//   KeptMarkers kept;                          // lives as long as the decompressor
//   KeepMetadataMarkers(&cinfo, &kept);         // before jpeg_read_header
//   jpeg_read_header(&cinfo, TRUE);
//   std::vector<std::uint8_t> exif = kept.Exif(), icc = kept.IccProfile();
//
// What is kept lives in the decompressor's image pool: nothing with a destructor is made while the
// library may jump out of the header's reading.

#include "pipeline/PhotoReader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace varnelio {

struct KeptMarkers {
    JOCTET* exif = nullptr;
    unsigned exifSize = 0;
    // ICC chunks by their sequence number (1 to 255), all of one profile.
    JOCTET* iccChunks[256] = {};
    unsigned iccChunkSizes[256] = {};
    bool iccChunkSeen[256] = {};
    int iccChunkCount = 0; // as the chunks say; 0 before the first
    std::int64_t iccBytes = 0;
    bool iccBroken = false; // chunks that disagree: no profile

    // "Exif\0\0" and what follows; empty without one.
    std::vector<std::uint8_t> Exif() const;
    // The profile when every chunk arrived; empty otherwise.
    std::vector<std::uint8_t> IccProfile() const;
};

// Uses the decompressor's client_data.
void KeepMetadataMarkers(j_decompress_ptr cinfo, KeptMarkers* kept);

} // namespace varnelio
