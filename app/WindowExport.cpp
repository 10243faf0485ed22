#include "WindowExport.h"

#include "CameraData.h"
#include "FileBytes.h"
#include "Kernels.h"
#include "OutputFormat.h"
#include "PhotoOptions.h"

namespace varnelio {

const Finishing& WindowFinishing() {
    static const PhotoFinishing finishing([] {
        PhotoOptions options;
        options.autoOrient = true;
        options.srgb = true;
        return options;
    }());
    return finishing;
}

void ExportUprightWebJpeg(TBitmap& source, const PhotoMetadata& metadata, int longSide, int quality,
                          const std::string& path) {
    const FinishedVersion web =
        WindowFinishing().Finish(ResampleToWebSize(source, longSide, *FindKernel("Mitchell")), metadata,
                                 {&JpegOutputFormat(), quality, {}});
    WriteFileReplacing(path, web.bytes);
}

TSize UprightSize(int width, int height, const PhotoMetadata& metadata) {
    const bool quarterTurn = !metadata.upright && SwapsSides(CameraData(metadata.exif).Orientation());
    return quarterTurn ? TSize{height, width} : TSize{width, height};
}

} // namespace varnelio
