/*
 * Adds up in 64-bit arithmetic the bytes each part of a conversion will hold, without allocating
 * any of them. The Streamed functions cover the route that reads and resamples row by row,
 * BitmapExportBytes the one whose source is a whole bitmap; both build on BitmapBytes and
 * TapListBytes. The caller sums the parts that exist together and gives the total to
 * RequireConversionMemory, which has to run before the work starts to be of use.
 */
#include "pipeline/ConversionMemory.h"

#include "resample/TapListSize.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace varnelio {

namespace {

constexpr std::int64_t kMegabyte = 1 << 20;

// A tap in its list (index and single weight), the list's copy in the laid-out plan, the plan's
// index and double weight, and the vector passes' per-thread copies.
constexpr std::int64_t kBytesPerTap = 48;
constexpr std::int64_t kBytesPerTapList = 64;

// Rows the row-by-row resampler keeps beyond its filter's reach: the batches in flight.
constexpr std::int64_t kRowsInFlight = 8 * 16;

std::int64_t AxisBytes(std::int64_t destination, std::int64_t source, float radius) {
    // An empty axis costs nothing and never reaches MaxTapsPerList.
    if (destination <= 0 || source <= 0) {
        return 0;
    }
    // One tap list per destination pixel, each counted at the longest length a list can have.
    return destination *
           (MaxTapsPerList(static_cast<int>(destination), static_cast<int>(source), radius) * kBytesPerTap +
            kBytesPerTapList);
}

} // namespace

std::int64_t JpegCoefficientBytes(TSize destination) {
    // Both sides round up to whole 16-pixel blocks: 600 x 450 gives 38 x 29 = 1102 macroblocks,
    // hence 846336 bytes.
    const std::int64_t macroblocks =
        (std::int64_t{destination.Width} + 15) / 16 * ((std::int64_t{destination.Height} + 15) / 16);
    return macroblocks * 6 * 128;
}

std::int64_t JpegStreamBytes(TSize destination, int quality) {
    // Thousandths of a byte a pixel, at most, up to each quality.
    struct Step {
        int quality;
        std::int64_t perPixel;
    };
    // Must stay in ascending quality: the loop below takes the first step that reaches the quality
    // asked, so 80 is charged at the rate of 90. Above 100 the last rate stands.
    constexpr Step kSteps[] = {{25, 500}, {50, 650}, {75, 900}, {90, 1300}, {95, 1700}, {100, 2750}};
    std::int64_t perPixel = kSteps[std::size(kSteps) - 1].perPixel;
    for (const Step& step : kSteps) {
        if (quality <= step.quality) {
            perPixel = step.perPixel;
            break;
        }
    }
    const std::int64_t pixels = std::int64_t{destination.Width} * destination.Height;
    // The last block may be nearly empty.
    const std::int64_t stream = pixels * perPixel / 1000 + 4 * kMegabyte;
    // For 600 x 450 at quality 25, a stream of 135000 + 4194304 bytes is counted as 8658608.
    return 2 * stream;
}

std::int64_t JpegEncodedBytes(TSize destination) {
    return static_cast<std::int64_t>(destination.Width) * destination.Height / 2 + 4 * kMegabyte;
}

// The need is rounded up so that the message never shows a figure equal to the limit: one byte
// over 1024 Mo reads 1025 Mo.
EConversionTooLarge::EConversionTooLarge(std::int64_t bytes)
    : Exception("Photo trop grande pour la mémoire : sa conversion demanderait environ " +
                std::to_string((bytes + kMegabyte - 1) / kMegabyte) +
                " Mo (limite : " + std::to_string(kConversionMemoryLimit / kMegabyte) + " Mo)") {}

void RequireConversionMemory(std::int64_t bytes) {
    // A total exactly at the limit is accepted.
    if (bytes > kConversionMemoryLimit) {
        throw EConversionTooLarge(bytes);
    }
}

std::int64_t BitmapBytes(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    // The division comes before the multiplication by 4 to round each row up to whole 32-bit
    // words: 601 pixels of 24 bits take 1803 bytes, stored as 1804.
    return (width * bitsPerPixel + 31) / 32 * 4 * height;
}

std::int64_t TapListBytes(TSize source, TSize destination, float radius) {
    return AxisBytes(destination.Width, source.Width, radius) +
           AxisBytes(destination.Height, source.Height, radius);
}

std::int64_t BitmapExportBytes(TSize source, TSize destination, float radius) {
    const std::int64_t rowPointers = 8 * (2 * static_cast<std::int64_t>(source.Height) + destination.Height);
    // The intermediate bitmap already has the destination's width but still all the source's rows.
    return 2 * BitmapBytes(source.Width, source.Height) + BitmapBytes(destination.Width, source.Height) +
           TapListBytes(source, destination, radius) + rowPointers +
           BitmapBytes(destination.Width, destination.Height) + JpegEncodedBytes(destination);
}

std::int64_t StreamedReadingBytes(const PhotoFrame& frame) {
    return frame.decoderBytes + BitmapBytes(frame.width, kRowsInFlight);
}

std::int64_t StreamedResamplingBytes(const PhotoFrame& frame, TSize destination, float radius) {
    const TSize source{frame.width, frame.height};
    const std::int64_t reach = MaxTapsPerList(destination.Height, source.Height, radius);
    // The ring cannot hold more rows than the picture has, so a source of 100 rows counts 100,
    // although the rows in flight alone are 128.
    const std::int64_t ringRows = std::min<std::int64_t>(source.Height, reach + kRowsInFlight);
    const std::int64_t rowTable = 8 * static_cast<std::int64_t>(source.Height) + 16 * destination.Height;
    return BitmapBytes(destination.Width, ringRows) + rowTable + TapListBytes(source, destination, radius) +
           BitmapBytes(destination.Width, destination.Height);
}

} // namespace varnelio
