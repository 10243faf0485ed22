#pragma once
// Decodes a JPEG a few rows at a time, with the program's decoding parameters: full size, block
// smoothing, grey quantised to 236 levels (Floyd-Steinberg) as palette indices, colour as blue,
// green, red; CMYK and YCCK converted to RGB (Adobe files store them inverted). Other component
// counts are refused with EJPEGColorSpace; sizes past the pixel limit with EImageTooLarge, before
// the library allocates anything for the whole picture.
//
//   JpegRowReader reader(bytes);              // header read, decompression started
//   reader.ReadBgrRows(rows, 8);              // the next 8 rows, 3 bytes a pixel
//   reader.Finish();
//
// The options' check sees the picture's size and the decoder's memory between the header and the
// start of decompression, before the library allocates anything for the whole picture, and may
// throw to refuse it. A progressive file may have as many scans as its coefficients allow to go
// over in a few seconds (never fewer than 50 nor more than 1000).
//
// Library errors throw EJPEG with the library's message code; afterwards only destruction is
// valid.
//
// Options: a reduced scale (libjpeg's DCT scaling, M/8 of the stored size, rounded up), and
// keeping the photo's camera data and colour profile.

#include "pipeline/ConversionMemory.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace varnelio {

struct JpegReadOptions {
    // Given the stored size, the scale M in eighths (1 to 8) to decode at; empty: full size.
    // Progressive photos are read at full size whatever it says.
    std::function<int(int width, int height)> scaleEighths;
    // Keep the first EXIF segment and the ICC profile.
    bool keepMetadata = false;
    // Sees the stored size and the decoder's memory before decompression starts; throws to refuse.
    std::function<void(const PhotoFrame& frame)> check;
};

class JpegRowReader {
public:
    explicit JpegRowReader(std::span<const std::uint8_t> bytes, const JpegReadOptions& options = {});
    // Reads the file a block at a time instead (the file stays open for the reader's life). A read
    // error throws EReadError.
    explicit JpegRowReader(std::FILE* file, const JpegReadOptions& options = {});
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    // The size of the rows delivered, which a reduced scale makes smaller than the stored size.
    int Width() const;
    int Height() const;
    int ImageWidth() const;
    int ImageHeight() const;
    int RowsRead() const;
    // Grey pictures come as palette indices into Palette(); others as blue, green, red.
    bool Quantised() const;
    const std::vector<TRGBQuad>& Palette() const { return palette_; }
    // With keepMetadata: the EXIF segment's data ("Exif\0\0" onwards) and the ICC profile, each
    // empty when the photo has none.
    const std::vector<std::uint8_t>& Exif() const { return exif_; }
    const std::vector<std::uint8_t>& IccProfile() const { return iccProfile_; }

    // The next rows as the decoded bitmap holds them: palette indices or blue, green, red.
    void ReadRows(std::uint8_t* const* rows, int count);
    // The next rows as blue, green, red, whatever the picture.
    void ReadBgrRows(std::uint8_t* const* rows, int count);
    void Finish();

    struct State;

private:
    void Start(const JpegReadOptions& options);
    void KeepMetadata();

    std::unique_ptr<State> state_;
    std::vector<TRGBQuad> palette_;
    std::vector<std::uint8_t> indices_; // one row of palette indices
    std::vector<std::uint8_t> exif_;
    std::vector<std::uint8_t> iccProfile_;
};

// The frame a full-size reader of the file would check, from its header alone (the file is left
// where the header ends). The reader's errors.
PhotoFrame ReadJpegFrame(std::FILE* file);

// The header of JPEG bytes, whatever their colour components: EJPEG, EImageTooLarge. With
// keepMetadata, the camera data and the colour profile a reader keeping them would give.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> exif;
    std::vector<std::uint8_t> iccProfile;
};
JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes, bool keepMetadata = false);
// The same from the file, read from its current position up to the picture's data.
JpegHeader ReadJpegHeader(std::FILE* file, bool keepMetadata = false);

} // namespace varnelio
