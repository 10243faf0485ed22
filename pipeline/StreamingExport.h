#pragma once
// The web version of a JPEG photo made straight from its bytes, a few rows at a time: decoded
// rows are resampled as they leave the decoder and no full-size bitmap ever exists. The bytes are
// those of the window's route (load, FlattenPhoto, ExportWebJpeg) at the same values.
//
//   StreamedPhoto web = ConvertJpegFileStreaming(path, 600, 25, *FindKernel("Mitchell"), 2);
//   WriteFileReplacing(out, web.jpeg);
//
// With two threads or more, one thread decodes while the other resamples. A photo whose conversion
// would need more memory than the limit is refused before anything is allocated for it
// (EConversionTooLarge, ConversionMemory.h).

#include "JpegRowReader.h"
#include "Kernels.h"
#include "WebExport.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

struct StreamedPhoto {
    TSize before;
    TSize after;
    std::vector<std::uint8_t> jpeg;
    std::int64_t photoBytes = 0; // the photo's size as it was read
};

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads);

// The same from the file, read a block at a time rather than whole (EFOpenError, EReadError).
StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads);

// The resampled picture itself, for callers that do more before encoding it (once or several
// times); `before` is the stored size even when the reader decodes at a reduced scale, and the
// metadata is there when the options ask to keep it.
struct ResampledPhoto {
    TSize before;
    TSize after;
    TBitmap picture;
    std::vector<std::uint8_t> exif;
    std::vector<std::uint8_t> iccProfile;
    std::int64_t photoBytes = 0; // the photo's size as it was read
};

ResampledPhoto ResampleJpegFileStreaming(const std::string& path, int longSide, const TKernelEntry& kernel,
                                         int threads, const JpegReadOptions& options);

} // namespace varnelio
