#include "StreamingExport.h"

#include "FileOpening.h"
#include "JpegEncoder.h"
#include "JpegRowReader.h"
#include "RowResampler.h"

namespace varnelio {

namespace {

// The photo resampled to the web size, a batch of decoded rows at a time; the proportions are
// those of the stored size at any reading scale.
ResampledPhoto Resample(JpegRowReader& reader, int longSide, const TKernelEntry& kernel, int threads) {
    ResampledPhoto result;
    result.before = {reader.ImageWidth(), reader.ImageHeight()};
    result.after = OutputSize(result.before.Width, result.before.Height, longSide);
    result.picture =
        ResampleRows({reader.Width(), reader.Height()}, {result.after.Width, result.after.Height}, kernel,
                     threads, [&](std::uint8_t* const* rows, int count) { reader.ReadBgrRows(rows, count); });
    reader.Finish();
    result.exif = reader.Exif();
    result.iccProfile = reader.IccProfile();
    return result;
}

StreamedPhoto Convert(JpegRowReader& reader, int longSide, int quality, const TKernelEntry& kernel,
                      int threads) {
    const ResampledPhoto resampled = Resample(reader, longSide, kernel, threads);
    return {resampled.before, resampled.after, EncodeJpeg(resampled.picture, quality)};
}

} // namespace

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads) {
    JpegRowReader reader(photo);
    return Convert(reader, longSide, quality, kernel, threads);
}

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads) {
    const FileStream file = OpenRegularFileStream(path);
    JpegRowReader reader(file.get());
    return Convert(reader, longSide, quality, kernel, threads);
}

ResampledPhoto ResampleJpegFileStreaming(const std::string& path, int longSide, const TKernelEntry& kernel,
                                         int threads, const JpegReadOptions& options) {
    const FileStream file = OpenRegularFileStream(path);
    JpegRowReader reader(file.get(), options);
    return Resample(reader, longSide, kernel, threads);
}

} // namespace varnelio
