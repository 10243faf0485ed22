#pragma once
// The web version of a JPEG photo made straight from its bytes, a few rows at a time: decoded
// rows are resampled as they leave the decoder and no full-size bitmap ever exists. The bytes are
// those of the window's route (load, FlattenPhoto, ExportWebJpeg) at the same values.
//
//   StreamedPhoto web = ConvertJpegFileStreaming(path, 600, 25, *FindKernel("Mitchell"), 2);
//   WriteFileReplacing(out, web.jpeg);
//
// With two threads or more, one thread decodes while the other resamples.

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
};

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads);

// The same from the file, read a block at a time rather than whole (EFOpenError, EReadError).
StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads);

} // namespace varnelio
