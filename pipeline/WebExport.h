#pragma once
// The web version of a photo: the output size rule, the Mitchell resampling and the JPEG file.
//
//   TSize size = OutputSize(4032, 3024, 600);        // 600 x 450
//   ExportWebJpeg(workBitmap, 600, 25, "/tmp/a_web.jpg");
//
// Files are written through a temporary file beside the destination, moved over it only when
// complete: a failed export leaves the former file as it was.

#include "platform/core/TBitmap.h"
#include "platform/core/TSize.h"
#include "resample/Kernels.h"

#include <string>
#include <string_view>

namespace varnelio {

// The longer side becomes N, the other Round(shorter / longer * N) in extended precision, half
// to even. A side that comes to 0 is raised to 1, so every photo has something to export.
TSize OutputSize(int width, int height, int longSide);

// The web version's file name: the photo's path without its extension, the suffix, the extension
// ("/photos/plage.JPG" gives "/photos/plage_web.jpg").
std::string WebVersionName(std::string_view photo, std::string_view suffix = "_web",
                           std::string_view extension = ".jpg");

// Resamples the source (left unchanged, already pf24bit) to OutputSize with the Mitchell kernel
// and writes it at the quality. Exceptions: EConversionTooLarge before anything is allocated
// (ConversionMemory.h), the resampler's, EJPEG, EFCreateError, EWriteError.
void ExportWebJpeg(TBitmap& source, int longSide, int quality, const std::string& path);
// The same with another kernel of the table, resampling on at most
// `threads` threads (0: one per processor core).
void ExportWebJpeg(TBitmap& source, int longSide, int quality, const std::string& path,
                   const TKernelEntry& kernel, int threads = 0);

// The resampled bitmap alone, for callers that do more before encoding it.
TBitmap ResampleToWebSize(TBitmap& source, int longSide, const TKernelEntry& kernel, int threads = 0);

// Encodes the bitmap and writes the stream to the path in one write.
void WriteJpegFile(const TBitmap& bitmap, const std::string& path, int quality);

} // namespace varnelio
