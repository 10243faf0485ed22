/*
 * Scales a bitmap to a given longer side and writes it as a JPEG. The output size comes first,
 * because the memory check needs it and has to pass before the output bitmap is allocated. The
 * resampler then fills that bitmap, and its encoded bytes replace the destination file.
 */
#include "pipeline/WebExport.h"

#include "pipeline/ConversionMemory.h"
#include "pipeline/JpegEncoder.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FilePaths.h"
#include "resample/ExtendedMath.h"
#include "resample/Kernels.h"
#include "resample/Resample.h"

#include <algorithm>
#include <cmath>

namespace varnelio {

TSize OutputSize(int width, int height, int longSide) {
    TSize size;
    if (height > width) {
        // The cast keeps the division out of integers, where 3024 / 4032 would be 0; here it gives
        // 0.75, and 450 for a longer side of 600.
        size.Width = static_cast<int>(std::nearbyint(static_cast<Extended>(width) / height * longSide));
        size.Height = longSide;
    } else {
        size.Width = longSide;
        // A width of 0 gets here only when the height is not positive either; the test avoids 0 /
        // 0.
        size.Height =
            width == 0 ? 0
                       : static_cast<int>(std::nearbyint(static_cast<Extended>(height) / width * longSide));
    }
    // A 4000 x 2 strip at 100 gives 0.05, rounded to 0, then raised to 1.
    size.Width = std::max(size.Width, 1);
    size.Height = std::max(size.Height, 1);
    return size;
}

std::string WebVersionName(std::string_view photo, std::string_view suffix, std::string_view extension) {
    return ChangeFileExt(photo, std::string(suffix) + std::string(extension));
}

void ExportWebJpeg(TBitmap& source, int longSide, int quality, const std::string& path) {
    ExportWebJpeg(source, longSide, quality, path, *FindKernel("Mitchell"));
}

void ExportWebJpeg(TBitmap& source, int longSide, int quality, const std::string& path,
                   const TKernelEntry& kernel, int threads) {
    WriteJpegFile(ResampleToWebSize(source, longSide, kernel, threads), path, quality);
}

TBitmap ResampleToWebSize(TBitmap& source, int longSide, const TKernelEntry& kernel, int threads) {
    const TSize size = OutputSize(source.Width(), source.Height(), longSide);
    RequireConversionMemory(BitmapExportBytes({source.Width(), source.Height()}, size, kernel.Radius));
    TBitmap web;
    web.SetPixelFormat(TPixelFormat::pf24bit);
    web.SetWidth(size.Width);
    web.SetHeight(size.Height);
    ResampleBitmap(source, web, kernel.Kernel, kernel.Radius, ResampleOptions{threads});
    return web;
}

void WriteJpegFile(const TBitmap& bitmap, const std::string& path, int quality) {
    // Encoding ends before the file is touched, so an encoder's exception leaves the destination
    // alone.
    WriteFileReplacing(path, EncodeJpeg(bitmap, quality));
}

} // namespace varnelio
