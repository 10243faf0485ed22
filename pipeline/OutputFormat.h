#pragma once
// One row of the table of formats a web version can be written in: its name, its file extension,
// its encoder and what the encoder needs. JPEG's row lives here; the batch's other rows beside
// their encoders (encoders/BatchOutputFormats.h).
//
//   const OutputFormat& jpeg = JpegOutputFormat();
//   std::vector<uint8_t> bytes = jpeg.encode(picture, 25, {});
//   TBitmap back = jpeg.decode(bytes);                   // what a viewer shows of it

#include "platform/core/TBitmap.h"
#include "platform/core/TSize.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace varnelio {

struct EncodedGainMap;

// What an encoder is asked beyond the quality; a format ignores what it has no use for.
struct EncodeOptions {
    bool optimize = false;              // JPEG: optimal Huffman tables
    bool progressive = false;           // JPEG: progressive scans
    bool lossless = false;              // formats that have a lossless mode
    std::span<const std::uint8_t> exif; // camera data to carry, "Exif\0\0" onwards
    // An HDR photo's gain map, ready for this picture (GainMap.h), for a format that carries one;
    // it outlives the encoding, row by row too.
    const EncodedGainMap* gainMap = nullptr;
    int threads = 1; // encoders that can share the work; the bytes never depend on it
};

// A point of the curve of distance against quality a typical photo follows in a format.
struct QualityDistance {
    int quality;
    double distance;
};

// An encoding fed a few rows at a time, top row first (24-bit rows, blue, green, red), for a
// picture that is never held whole; the bytes are those `encode` gives for the same picture.
class RowEncoder {
public:
    virtual ~RowEncoder() = default;
    virtual void Write(const std::uint8_t* const* rows, int count) = 0;
    // Once every row is written.
    virtual std::vector<std::uint8_t> Finish() = 0;
};

struct OutputFormat {
    std::string_view name;       // as --format names it: "jpeg"
    std::string_view title;      // as people write it: "JPEG"
    std::string_view extension;  // of the web version's file: ".jpg"
    bool hasLossless = false;    // whether EncodeOptions::lossless applies
    bool carriesGainMap = false; // whether EncodeOptions::gainMap is written
    int lowestQuality = 0;       // below it the encoder gives the same file as at it
    int maxSide = 0;             // the longest side the format holds; 0 for no limit of its own
    // The distance a typical photo's encoding shows at each quality, qualities rising: where the
    // quality search starts, and how it reads its first comparison. Geometric means over the
    // corpus's seven large photos at 600 pixels (bench/QualityCurve.cpp); a photo's own curve is
    // about its format's times a factor.
    std::span<const QualityDistance> typicalDistances;
    // The picture (pf24bit) encoded at the quality, 0 to 100 on the encoder's own scale.
    std::vector<std::uint8_t> (*encode)(const TBitmap& picture, int quality, const EncodeOptions& options);
    // The pf24bit picture a decoder gives of an encoding.
    TBitmap (*decode)(std::span<const std::uint8_t> bytes);
    // The encoder's memory at its peak for a picture of this size at this quality or any lower
    // one, its output included.
    std::int64_t (*encoderBytes)(TSize picture, int quality, const EncodeOptions& options);
    // A size no file of a picture of this size, carrying camera data of this size, can go below
    // at any quality: a size budget under it fails without encoding. Null: not known (0).
    std::int64_t (*smallestBytes)(TSize picture, std::size_t exifBytes) = nullptr;
    // The row by row form of `encode`; null where the encoder needs the picture whole.
    std::unique_ptr<RowEncoder> (*encodeRows)(TSize picture, int quality,
                                              const EncodeOptions& options) = nullptr;
    // Opens every library its encoder and decoder take, as PhotoFormat::openLibraries.
    void (*openLibraries)() = nullptr;
};

const OutputFormat& JpegOutputFormat();

} // namespace varnelio
