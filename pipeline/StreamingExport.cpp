#include "StreamingExport.h"

#include "FileOpening.h"
#include "JpegEncoder.h"
#include "JpegRowReader.h"
#include "RowResampler.h"

#include <sys/stat.h>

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

// Refuses a picture whose conversion would need more than the limit, before the decoder allocates
// anything for it.
JpegReadOptions MemoryChecked(JpegReadOptions options, int longSide, const TKernelEntry& kernel) {
    options.check = [longSide, radius = kernel.Radius](const JpegFrame& frame) {
        RequireConversionMemory(
            StreamedConversionBytes(frame, OutputSize(frame.width, frame.height, longSide), radius));
    };
    return options;
}

// The size of the open file once read: a file cut short meanwhile is described as it was read.
std::int64_t SizeAsRead(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

StreamedPhoto Convert(JpegRowReader& reader, int longSide, int quality, const TKernelEntry& kernel,
                      int threads) {
    const ResampledPhoto resampled = Resample(reader, longSide, kernel, threads);
    return {resampled.before, resampled.after, EncodeJpeg(resampled.picture, quality), 0};
}

} // namespace

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads) {
    JpegRowReader reader(photo, MemoryChecked({}, longSide, kernel));
    StreamedPhoto result = Convert(reader, longSide, quality, kernel, threads);
    result.photoBytes = static_cast<std::int64_t>(photo.size());
    return result;
}

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads) {
    const FileStream file = OpenRegularFileStream(path);
    JpegRowReader reader(file.get(), MemoryChecked({}, longSide, kernel));
    StreamedPhoto result = Convert(reader, longSide, quality, kernel, threads);
    result.photoBytes = SizeAsRead(file.get());
    return result;
}

ResampledPhoto ResampleJpegFileStreaming(const std::string& path, int longSide, const TKernelEntry& kernel,
                                         int threads, const JpegReadOptions& options) {
    const FileStream file = OpenRegularFileStream(path);
    JpegRowReader reader(file.get(), MemoryChecked(options, longSide, kernel));
    ResampledPhoto result = Resample(reader, longSide, kernel, threads);
    result.photoBytes = SizeAsRead(file.get());
    return result;
}

} // namespace varnelio
