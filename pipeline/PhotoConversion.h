#pragma once
// One photo's conversion, the same for the batch and the window: read through the photo-format
// table, resample row by row as the rows arrive, finish (turn, colours, camera data), encode.
// Nothing is written: the caller stores the bytes.
//
//   ConversionSettings settings;                      // 600 px, quality 25, Mitchell, JPEG
//   ConvertedPhoto web = ConvertPhotoFile(path, JpegPhotoFormat(), settings);
//   WriteFile(output, web.version.bytes);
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
#include <string>

namespace varnelio {

struct ConversionSettings {
    int longSide = 600;
    int quality = 25;
    const TKernelEntry* kernel = FindKernel("Mitchell");
    int threads = 1;   // for this one photo: with two, one decodes while the other resamples
    bool fast = false; // decode at a reduced scale where the format has one
    const OutputFormat* output = &JpegOutputFormat();
    EncodeOptions encoding;
    const Finishing* finishing = nullptr; // none: encoded as it is
};

struct ConvertedPhoto {
    TSize before;                // as stored
    std::int64_t photoBytes = 0; // the file's size as it was read
    FinishedVersion version;
};

// Exceptions: the file's (EFOpenError, EReadError), the format's own, EConversionTooLarge, the
// encoder's and the finishing's.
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

} // namespace varnelio
