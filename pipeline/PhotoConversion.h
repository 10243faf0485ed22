#pragma once
// One photo's conversion, the same for the batch and the window: read through the photo-format
// table, resample row by row as the rows arrive (to one size or several at once, each from its
// crop: VersionShape.h), finish (turn, colours, camera data), encode. Nothing is written: the caller stores
// the bytes.
//
//   ConversionOptions options;                        // 600 px, quality 25, Mitchell, JPEG
//   ConvertedPhoto web = ConvertPhotoFile(path, JpegPhotoFormat(), options);
//   WriteFile(output, Succeeded(web.versions[0]).bytes);   // or the version's own failure
//
// No full-size picture exists in memory for formats read row by row, but when a crop's place is
// chosen from the pixels (Gravity::Attention) or a box's turn is known only after the rows (camera
// data after the picture): the rows are then read whole first. A photo whose conversion
// would need more than kConversionMemoryLimit is refused (EConversionTooLarge) before anything is
// allocated for it; ConversionBytes is that estimate, which the batch also uses to decide which
// photos may run side by side.

#include "pipeline/ConversionOptions.h"
#include "pipeline/Finishing.h"
#include "pipeline/PhotoFormat.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace varnelio {

struct ConvertedVersion : FinishedVersion {
    // Set when this version alone failed in its finishing or encoding (the others may stand).
    std::exception_ptr failure;
    bool notEnlarged = false; // shrinkOnly kept the photo's own size (its crop's)
};

struct ConvertedPhoto {
    TSize before;                           // as stored
    std::int64_t photoBytes = 0;            // the file's size as it was read
    std::vector<ConvertedVersion> versions; // in the order of the sizes
};

// The version, or its own failure thrown.
const FinishedVersion& Succeeded(const ConvertedVersion& version);

// `threads` is how many threads this one photo may use: with two, one decodes while the other
// resamples; the bytes never depend on it.
//
// Exceptions: the file's (EFOpenError, EReadError), the format's own, EConversionTooLarge, the
// resampler's. A version's own failure (its finishing's, its encoder's) is kept in the version.
ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionOptions& options,
                            int threads = 1);

// Told the conversion's estimate (ConversionBytes) once the headers give it and before the picture
// is allocated, again when the reader finds it needs more (a gain map); it may wait for room, or
// throw to refuse the photo.
using MemoryAdmission = std::function<void(std::int64_t bytes)>;
ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionOptions& options,
                            int threads, const MemoryAdmission& admit);
// The same from the file at a path.
ConvertedPhoto ConvertPhotoFile(const std::string& path, const PhotoFormat& format,
                                const ConversionOptions& options, int threads = 1);

// The picture the photo's first version hands its finishing: the photo resampled as stored (neither
// turned nor converted), the one the encoders and a quality search receive; the options' own
// finishing is not run. For measurements and tests that look at what an encoder is given.
TBitmap ResampledPicture(const std::string& path, const PhotoFormat& format, ConversionOptions options);

// The memory the conversion of a picture of this frame needs at its peak.
std::int64_t ConversionBytes(const PhotoFrame& frame, const ConversionOptions& options, int threads = 1);
// The same from the file's headers, read from the open file's current position; 0 when the file
// cannot be read or is not of the format (its conversion then fails early).
std::int64_t EstimateConversionBytes(std::FILE* file, const PhotoFormat& format,
                                     const ConversionOptions& options, int threads = 1);
// The same from the file at a path.
std::int64_t EstimateConversionBytes(const std::string& path, const PhotoFormat& format,
                                     const ConversionOptions& options, int threads = 1);

} // namespace varnelio
