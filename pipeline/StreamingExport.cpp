#include "StreamingExport.h"

#include "Exceptions.h"
#include "JpegEncoder.h"
#include "JpegRowReader.h"
#include "RowResampler.h"

#include <cstdio>
#include <filesystem>
#include <memory>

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

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser> OpenPhoto(const std::string& path) {
    std::error_code ec;
    std::unique_ptr<std::FILE, FileCloser> file(
        std::filesystem::is_directory(path, ec) ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw EFOpenError(path);
    }
    return file;
}

} // namespace

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads) {
    JpegRowReader reader(photo);
    return Convert(reader, longSide, quality, kernel, threads);
}

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads) {
    const auto file = OpenPhoto(path);
    JpegRowReader reader(file.get());
    return Convert(reader, longSide, quality, kernel, threads);
}

ResampledPhoto ResampleJpegFileStreaming(const std::string& path, int longSide, const TKernelEntry& kernel,
                                         int threads, const JpegReadOptions& options) {
    const auto file = OpenPhoto(path);
    JpegRowReader reader(file.get(), options);
    return Resample(reader, longSide, kernel, threads);
}

} // namespace varnelio
