/*
 * Decodes a JPEG held in memory by letting the row reader write straight into the bitmap's scan
 * lines. The reader is made first, since its size, palette and quantised state shape the bitmap,
 * and it is finished once the last row is in.
 */
#include "pipeline/JpegDecoder.h"

#include "pipeline/ConversionMemory.h"
#include "pipeline/JpegRowReader.h"
#include "platform/core/Exceptions.h"

namespace varnelio {

TBitmap DecodeJpeg(std::span<const std::uint8_t> bytes) {
    // The file's bytes, the decoder, the decoded bitmap and the one it is drawn into.
    JpegReadOptions options;
    // Holds bytes by reference, so it may run only while this call is active.
    options.check = [&](const PhotoFrame& frame) {
        RequireConversionMemory(static_cast<std::int64_t>(bytes.size()) + frame.decoderBytes +
                                2 * BitmapBytes(frame.width, frame.height));
    };
    JpegRowReader reader(bytes, options);
    TBitmap bitmap;
    bitmap.SetPixelFormat(reader.Quantised() ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    bitmap.SetSize(reader.Width(), reader.Height());
    bitmap.Palette() = reader.Palette();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        reader.ReadRows(&row, 1);
    }
    reader.Finish();
    return bitmap;
}

} // namespace varnelio
