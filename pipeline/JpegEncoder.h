#pragma once
// Encodes a bitmap as a baseline JFIF JPEG in memory: the library's defaults, the given quality
// with baseline-limited tables, every table written. A bitmap with a zero side gives an empty
// stream. Quality below 1 counts as 1.
//
//   std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 25);   // EJPEG on a library error
//
//   JpegRowEncoder encoder({600, 450}, 25, options);      // the same, a few rows at a time
//   encoder.Write(rows, count);                           // top row first, until all are in
//   std::vector<uint8_t> same = encoder.Finish();
//
// Options change the file, never the decoded pixels (optimal Huffman tables, progressive scans),
// or add the camera data as an APP1 segment after the JFIF header.

#include "pipeline/OutputFormat.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnelio {

// Progressive scans come with optimal tables, as the library always makes them; the camera data
// ("Exif\0\0" onwards) fits in one segment's room. `lossless` does not apply.
std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, const EncodeOptions& options = {});

// For a picture that is never held whole: rows of blue, green, red bytes as they are made. The
// camera data is written by the constructor and need not outlive it. EJPEG on a library error.
class JpegRowEncoder final : public RowEncoder {
public:
    JpegRowEncoder(TSize size, int quality, const EncodeOptions& options);
    ~JpegRowEncoder() override;
    JpegRowEncoder(const JpegRowEncoder&) = delete;
    JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

    void Write(const std::uint8_t* const* rows, int count) override;
    // The stream; empty for a zero side.
    std::vector<std::uint8_t> Finish() override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace varnelio
