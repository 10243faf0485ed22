#pragma once
// The batch tool's options for real photos, and what they do between the resampling and the
// file. With every option off the result is the plain encoding at the quality, byte for byte.
//
//   ResampledPhoto r = ResampleJpegFileStreaming(path, 600, mitchell, 2, ReadOptionsFor(options, 600));
//   FinishedPhoto web = FinishWebVersion(std::move(r.picture), r.exif, r.iccProfile, options, 25);
//
// Order: the picture is turned upright, its colours converted to sRGB, the camera data prepared
// for it, then it is encoded (again and again within a size budget).

#include "JpegRowReader.h"
#include "TBitmap.h"
#include "WebExport.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnelio {

struct PhotoOptions {
    bool autoOrient = false;    // turn as the orientation tag says
    bool srgb = false;          // embedded colour profile to sRGB
    bool keepExif = false;      // camera data copied, without GPS position or thumbnail
    bool optimize = false;      // optimal Huffman tables
    bool progressive = false;   // progressive scans
    bool fast = false;          // JPEG photos read at a reduced scale
    std::uint64_t maxBytes = 0; // size budget; 0 for none
};

struct FinishedPhoto {
    std::vector<std::uint8_t> jpeg;
    TSize size;          // after turning
    int orientation = 1; // the orientation tag it was turned by (Orientation.h)
    int quality = 0;     // the one used, lower than asked within a size budget
};

// What the reader must keep or do for these options.
JpegReadOptions ReadOptionsFor(const PhotoOptions& options, int longSide);

// Exceptions: EJPEG, ESizeBudget when the budget cannot be met, Exception for camera data too
// large for a JPEG segment.
FinishedPhoto FinishWebVersion(TBitmap picture, std::span<const std::uint8_t> exif,
                               std::span<const std::uint8_t> iccProfile, const PhotoOptions& options,
                               int quality);

} // namespace varnelio
