#include "WindowExport.h"

#include "CameraData.h"
#include "FileBytes.h"
#include "Kernels.h"
#include "OutputFormat.h"
#include "PhotoOptions.h"

namespace varnelio {

void ExportUprightWebJpeg(TBitmap& source, const PhotoMetadata& metadata, int longSide, int quality,
                          const std::string& path) {
    // The batch's defaults: upright, in sRGB.
    const FinishedVersion web =
        PhotoOptionsFinishing().Finish(PhotoOptions{}, ResampleToWebSize(source, longSide, DefaultKernel()),
                                       metadata, {&JpegOutputFormat(), quality, {}});
    WriteFileReplacing(path, web.bytes);
}

TSize UprightSize(int width, int height, const PhotoMetadata& metadata) {
    const bool quarterTurn = !metadata.upright && SwapsSides(OrientationOf(metadata.exif));
    return quarterTurn ? TSize{height, width} : TSize{width, height};
}

} // namespace varnelio
