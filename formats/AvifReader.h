#pragma once
// An AVIF photo read as libavif reads it (AvifDecoding.h: dav1d on the photo's threads, avifdec's
// own pixels), the file's crop, rotation and mirror applied so that the picture comes upright (an
// EXIF orientation tag must not turn it again); deeper samples rounded to 8 bits, an HDR tone
// curve made SDR (HdrToSdr.h), alpha laid on white. libavif reads the file's boxes and the data
// of the items it decodes, not the whole file; the picture is decoded whole when the reader opens,
// after the options' check.
//
// A file libavif refuses goes to libheif (HeifReader.h), and a grid that both refuse (tiles of
// different chroma layouts, a tile listed twice) is composed from its tiles, each decoded alone
// (AvifGridTiles.h); libheif's reason is the message when nothing reads it.
//
//   std::unique_ptr<PhotoReader> reader = OpenAvif(file, options);
//   PhotoFrame frame = ReadAvifFrame(file);
//
// Errors: those of HeifReader, EReadError and what the options' check throws.

#include "formats/AvifDecoding.h"
#include "formats/PatchedByteSource.h"
#include "formats/SharedFileBytes.h"
#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace varnelio {

// A file as libavif is to see it: read where it lies, some of its bytes patched.
struct AvifFileBytes {
    // `photo` must stay open while they are read.
    explicit AvifFileBytes(std::FILE* photo) : file(photo), seen(file) {}

    SharedFileBytes file;
    PatchedByteSource seen;
};

class AvifReader final : public PhotoReader {
public:
    // A picture decoded whole (turned or mirrored, or composed from tiles).
    explicit AvifReader(DecodedAvif picture);
    // A picture converted a band of rows at a time as they are read from the decoded file, whose
    // bytes it keeps; `picture` without samples.
    AvifReader(DecodedAvif picture, std::unique_ptr<AvifFileBytes> bytes, std::unique_ptr<AvifFile> file);

    TSize StoredSize() const override { return size_; }
    TSize RowSize() const override { return size_; }
    void ReadRows(std::uint8_t* const* rows, int count) override;
    void Finish() override;
    const PhotoMetadata& Metadata() const override { return picture_.metadata; }

private:
    const std::uint8_t* SourceRow(int y);
    const std::uint8_t* BandRow(int y);

    DecodedAvif picture_;
    std::unique_ptr<AvifFileBytes> bytes_;
    std::unique_ptr<AvifFile> file_; // set while rows are converted band by band
    AvifSamples band_;
    int bandTop_ = 0;
    TSize size_;
    std::vector<std::uint8_t> gathered_; // a turned or mirrored row's samples
    int next_ = 0;
};

std::unique_ptr<PhotoReader> OpenAvif(std::FILE* file, const PhotoReadOptions& options);
PhotoFrame ReadAvifFrame(std::FILE* file);

} // namespace varnelio
