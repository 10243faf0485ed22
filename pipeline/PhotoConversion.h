#pragma once
// One photo's conversion, the same for the batch and the window: read through the photo-format
// table, resample row by row as the rows arrive (to one size or several at once), finish (turn,
// colours, camera data), encode. Nothing is written: the caller stores the bytes.
//
//   ConversionSettings settings;                      // 600 px, quality 25, Mitchell, JPEG
//   ConvertedPhoto web = ConvertPhotoFile(path, JpegPhotoFormat(), settings);
//   WriteFile(output, web.versions[0].bytes);
//
// No full-size picture exists in memory for formats read row by row. A photo whose conversion
// would need more than kConversionMemoryLimit is refused (EConversionTooLarge) before anything is
// allocated for it; ConversionBytes is that estimate, which the batch also uses to decide which
// photos may run side by side.

#include "Finishing.h"
#include "Kernels.h"
#include "OutputFormat.h"
#include "PhotoFormat.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace varnelio {

struct ConversionSettings {
    // One version per longer side, from one reading of the photo; each has the bytes a conversion
    // to its size alone gives.
    std::vector<int> longSides{600};
    int quality = 25;
    const TKernelEntry* kernel = FindKernel("Mitchell");
    int threads = 1;   // for this one photo: with two, one decodes while the other resamples
    bool fast = false; // decode at a reduced scale where the format has one
    // A photo whose longer side is at most a version's is not enlarged for it: that version has
    // the photo's own pixels, encoded as they are.
    bool shrinkOnly = false;
    const OutputFormat* output = &JpegOutputFormat();
    EncodeOptions encoding;
    const Finishing* finishing = nullptr; // none: encoded as it is
    // An HDR photo's gain map resampled with the picture and written with it where the output
    // format carries one (GainMap.h); where it cannot be, the version's note says so.
    bool keepGainMap = false;
};

struct ConvertedVersion : FinishedVersion {
    // Set when this version alone failed in its finishing or encoding (the others may stand).
    std::exception_ptr failure;
    bool notEnlarged = false; // shrinkOnly kept the photo's own size
};

// The size of the version of a photo of this stored size for a longer side: OutputSize, or the
// photo's own when shrinkOnly leaves it as it is.
TSize VersionSize(TSize stored, int longSide, bool shrinkOnly);
// Whether shrinkOnly leaves a photo of this stored size as it is for the longer side.
bool KeptAsStored(TSize stored, int longSide, bool shrinkOnly);

struct ConvertedPhoto {
    TSize before;                           // as stored
    std::int64_t photoBytes = 0;            // the file's size as it was read
    std::vector<ConvertedVersion> versions; // in the order of the longer sides
};

// The version, or its own failure thrown.
const FinishedVersion& Succeeded(const ConvertedVersion& version);

// Exceptions: the file's (EFOpenError, EReadError), the format's own, EConversionTooLarge, the
// resampler's. A version's own failure (its finishing's, its encoder's) is kept in the version.
ConvertedPhoto ConvertPhotoFile(const std::string& path, const PhotoFormat& format,
                                const ConversionSettings& settings);
// The same from an open file, read from its current position (a file in memory too).
ConvertedPhoto ConvertPhoto(std::FILE* file, const PhotoFormat& format, const ConversionSettings& settings);

// The memory the conversion of a picture of this frame needs at its peak.
std::int64_t ConversionBytes(const PhotoFrame& frame, const ConversionSettings& settings);
// The same from the file's headers; 0 when the file cannot be read or is not of the format (its
// conversion then fails early).
std::int64_t EstimateConversionBytes(const std::string& path, const PhotoFormat& format,
                                     const ConversionSettings& settings);
// The same from an open file, read from its current position.
std::int64_t EstimateConversionBytes(std::FILE* file, const PhotoFormat& format,
                                     const ConversionSettings& settings);

} // namespace varnelio
