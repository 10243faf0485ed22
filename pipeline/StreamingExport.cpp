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

// The photo resampled to `size`, a batch of decoded rows at a time.
TBitmap ResampleDecoded(JpegRowReader& reader, TSize size, const TKernelEntry& kernel, int threads) {
    TBitmap resampled =
        ResampleRows({reader.Width(), reader.Height()}, {size.Width, size.Height}, kernel, threads,
                     [&](std::uint8_t* const* rows, int count) { reader.ReadBgrRows(rows, count); });
    reader.Finish();
    return resampled;
}

StreamedPhoto Convert(JpegRowReader& reader, int longSide, int quality, const TKernelEntry& kernel,
                      int threads) {
    StreamedPhoto result;
    result.before = {reader.Width(), reader.Height()};
    result.after = OutputSize(reader.Width(), reader.Height(), longSide);
    result.jpeg = EncodeJpeg(ResampleDecoded(reader, result.after, kernel, threads), quality);
    return result;
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

} // namespace

StreamedPhoto ConvertJpegStreaming(std::span<const std::uint8_t> photo, int longSide, int quality,
                                   const TKernelEntry& kernel, int threads) {
    JpegRowReader reader(photo);
    return Convert(reader, longSide, quality, kernel, threads);
}

StreamedPhoto ConvertJpegFileStreaming(const std::string& path, int longSide, int quality,
                                       const TKernelEntry& kernel, int threads) {
    std::error_code ec;
    std::unique_ptr<std::FILE, FileCloser> file(
        std::filesystem::is_directory(path, ec) ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw EFOpenError(path);
    }
    JpegRowReader reader(file.get());
    return Convert(reader, longSide, quality, kernel, threads);
}

} // namespace varnelio
