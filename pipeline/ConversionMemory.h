#pragma once
// How much memory a conversion needs at its peak, estimated from the picture's size alone (before
// anything is allocated for it), and the limit one conversion keeps to whatever a file claims.
//
//   RequireConversionMemory(StreamedReadingBytes(frame) + StreamedResamplingBytes(frame, {600, 450}, 2.0f) +
//                           JpegEncodedBytes({600, 450}));
//   // EConversionTooLarge: "Photo trop grande pour la mémoire : ..."
//
// The estimates are upper bounds of what the pipeline allocates: bitmaps with their padded rows,
// the resampler's tap lists and their laid-out copies, the decoder's buffers, and an allowance for
// the encoded stream.

#include "platform/core/Exceptions.h"
#include "platform/core/TSize.h"
#include "resample/Kernels.h"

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

// A picture's stored size and what its reader holds besides the rows it hands out (a JPEG's
// whole-picture coefficients of a multi-scan file and its row buffers; the whole decoded picture
// of a format read at once).
struct PhotoFrame {
    int width = 0;
    int height = 0;
    std::int64_t decoderBytes = 0;
};

// Reading a picture row by row: the reader and the batches of rows in flight.
std::int64_t StreamedReadingBytes(const PhotoFrame& frame);
// Resampling what a reader hands out to one size: the resampler's ring of rows, its row table, its
// tap lists and the resized bitmap.
std::int64_t StreamedResamplingBytes(const PhotoFrame& frame, TSize destination, float radius);

// The JPEG encoder's stream and the room its buffer grows into: web photos at any quality stay well
// under half a byte a pixel, and the encoder's own buffers are a few rows.
std::int64_t JpegEncodedBytes(TSize destination);

// What the JPEG encoder holds of its stream at this quality or any lower one: the stream itself
// (measured on random pixels, the content that costs most, with room), in its blocks and in the
// copy handed out, which exist together for a moment.
std::int64_t JpegStreamBytes(TSize destination, int quality);

// The JPEG encoder's whole-picture coefficients, which optimal tables and progressive scans need
// (two passes over the picture): 128 bytes a block, six blocks per 16 x 16 pixels.
std::int64_t JpegCoefficientBytes(TSize destination);

} // namespace varnelio
