/*
 * Makes the window's web version in memory by running the resampled picture through the batch's
 * finishing step, then writes it out, and works out the upright size of a photo for the report.
 */
#include "app/WindowExport.h"

#include "photo-options/CameraData.h"
#include "photo-options/PhotoOptions.h"
#include "pipeline/OutputFormat.h"
#include "platform/core/FileBytes.h"
#include "resample/Kernels.h"

namespace varnelio {

void ExportUprightWebJpeg(TBitmap& source, const PhotoMetadata& metadata, int longSide, int quality,
                          const std::string& path) {
    // The batch's defaults: upright, in sRGB.
    const FinishedVersion web =
        PhotoOptionsFinishing().Finish(PhotoOptions{}, ResampleToWebSize(source, longSide, DefaultKernel()),
                                       metadata, {&JpegOutputFormat(), quality, quality, {}});
    // The encoded bytes are complete before the path is touched, so an exception while resampling
    // or finishing leaves an existing file as it was.
    WriteFileReplacing(path, web.bytes);
}

TSize UprightSize(int width, int height, const PhotoMetadata& metadata) {
    // Pixels already marked upright ignore the tag. Otherwise a 4032 by 3024 photo with a
    // quarter-turn tag gives 3024 by 4032.
    const bool quarterTurn = !metadata.upright && SwapsSides(OrientationOf(metadata.exif));
    return quarterTurn ? TSize{height, width} : TSize{width, height};
}

} // namespace varnelio
