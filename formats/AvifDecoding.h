#pragma once
// One AVIF file's primary image decoded with libavif and dav1d, as avifdec decodes it: parsed first
// (its size, depth, colours, transforms and metadata known without decoding anything), then
// decoded on the photo's threads into red, green, blue (and alpha) samples by libavif's own YUV
// conversion, in bytes or, for deeper pictures, in 16-bit words up to 2^depth - 1.
//
//   AvifFile avif(source, threads, keepMetadata);   // AvifRefusal when libavif cannot read it
//   avif.Width(); ...
//   AvifSamples samples = avif.Decode(avif.Depth(), avif.HasAlpha());
//
// Errors: AvifRefusal (libavif's reason), which its callers turn into a fallback or a message.

#include "formats/HdrToSdr.h"
#include "pipeline/PhotoReader.h"
#include "ultrahdr/ByteSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnelio {

struct AvifRefusal {
    std::string reason;
};

// Samples of a picture, rows top first, red, green, blue (then alpha).
struct AvifSamples {
    int width = 0;
    int height = 0;
    int channels = 3;
    int depth = 8;    // above 8: 16-bit words of the machine's order
    bool bgr = false; // blue, green, red in bytes, as the resampler takes them
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t first = 0; // where the first row starts in the bytes

    const std::uint8_t* Row(int y) const {
        return bytes.data() + first + static_cast<std::size_t>(y) * rowBytes;
    }

    int MaxValue() const { return (1 << depth) - 1; }
};

// The file's own transforms, applied in the order HEIF sets: the crop, then the rotation, then
// the mirror.
struct AvifTransforms {
    bool crop = false;
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    int quarterTurns = 0; // anticlockwise
    int mirror = -1;      // -1 none, 0 top and bottom exchanged, 1 left and right
};

struct AvifMetadata {
    PhotoMetadata metadata;
    std::optional<HdrToSdr> hdr; // set for a deep picture with an HDR tone curve
};

class AvifFile {
public:
    // `bytes` must outlive the file; libavif reads what it needs of them.
    AvifFile(const ByteSource& bytes, int threads, bool keepMetadata);
    ~AvifFile();
    AvifFile(const AvifFile&) = delete;
    AvifFile& operator=(const AvifFile&) = delete;

    int Width() const;
    int Height() const;
    int Depth() const;
    bool HasAlpha() const;
    // The planes the decoder holds, in bytes.
    std::int64_t PlaneBytes() const;
    AvifTransforms Transforms() const;
    // The camera data (when kept), the profile and the colours' numbers.
    AvifMetadata Metadata() const;

    // The whole picture at `depth` (8 to 16) bits, with alpha or without.
    AvifSamples Decode(int depth, bool alpha);
    // Rows `top` to `top + count` alone, into `band`'s bytes (kept from call to call), their pixels
    // those of the whole picture: libavif converts them with the rows around them that their colours
    // are interpolated from. With `bgr`, blue, green, red bytes (8 bits, no alpha).
    void DecodeRows(int top, int count, int depth, bool alpha, bool bgr, AvifSamples& band);

    // Decodes the picture now, if not yet, and converts its first row, so that a failure (a colour
    // matrix libavif cannot convert) comes here.
    void DecodeNow();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A picture decoded whole, as a reader hands it out.
struct DecodedAvif {
    AvifSamples samples;
    AvifTransforms transforms;
    PhotoMetadata metadata;
    std::optional<HdrToSdr> hdr;
};

// The memory of decoding a picture through libavif: the decoder's planes and the decoders' own
// state, the samples of `pixels` at `channels` and `depth`, what is held of the file.
std::int64_t AvifDecodingBytes(std::int64_t planeBytes, std::int64_t pixels, int channels, int depth,
                               std::int64_t fileBytes);

} // namespace varnelio
