#pragma once
// How much memory a conversion needs at its peak, estimated from the picture's size alone (before
// anything is allocated for it), and the limit one conversion keeps to whatever a file claims.
//
//   RequireConversionMemory(StreamedConversionBytes(frame, {600, 450}, mitchell));
//   // EConversionTooLarge: "Photo trop grande pour la mémoire : ..."
//
// The estimates are upper bounds of what the pipeline allocates: bitmaps with their padded rows,
// the resampler's tap lists and their laid-out copies, the decoder's buffers, and an allowance for
// the encoded stream.

#include "Exceptions.h"
#include "Kernels.h"
#include "WebExport.h"

#include <cstdint>

namespace varnelio {

inline constexpr std::int64_t kConversionMemoryLimit = std::int64_t{1} << 30;

class EConversionTooLarge : public Exception {
public:
    explicit EConversionTooLarge(std::int64_t bytes);
};

// Throws EConversionTooLarge when the bytes exceed kConversionMemoryLimit.
void RequireConversionMemory(std::int64_t bytes);

// A 24-bit bitmap (rows padded to 4 bytes), or one of another depth.
std::int64_t BitmapBytes(std::int64_t width, std::int64_t height, int bitsPerPixel = 24);

// The tap lists of both axes with their laid-out copies.
std::int64_t TapListBytes(TSize source, TSize destination, float radius);

// The web version of a bitmap in memory (ExportWebJpeg): intermediate bitmap, tap lists, the
// resized bitmap and the encoded stream. The source is counted twice, for the picture it was
// drawn from.
std::int64_t BitmapExportBytes(TSize source, TSize destination, float radius);

// What the decoder of a JPEG needs besides the rows it hands out.
struct JpegFrame {
    int width = 0;
    int height = 0;
    std::int64_t decoderBytes = 0; // the whole-picture coefficients of a multi-scan file, and row buffers
};

// The row-by-row conversion of a JPEG: decoder, rows in flight, the resampler's ring of rows, its
// tap lists, the resized bitmap and the encoded stream.
std::int64_t StreamedConversionBytes(const JpegFrame& frame, TSize destination, float radius);

} // namespace varnelio
