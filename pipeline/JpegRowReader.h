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
// Library errors throw EJPEG with the library's message code; afterwards only destruction is
// valid.

#include "TBitmap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

namespace varnelio {

class JpegRowReader {
public:
    explicit JpegRowReader(std::span<const std::uint8_t> bytes);
    // Reads the file a block at a time instead (the file stays open for the reader's life). A read
    // error throws EReadError.
    explicit JpegRowReader(std::FILE* file);
    ~JpegRowReader();
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    int Width() const;
    int Height() const;
    int RowsRead() const;
    // Grey pictures come as palette indices into Palette(); others as blue, green, red.
    bool Quantised() const;
    const std::vector<TRGBQuad>& Palette() const { return palette_; }

    // The next rows as the decoded bitmap holds them: palette indices or blue, green, red.
    void ReadRows(std::uint8_t* const* rows, int count);
    // The next rows as blue, green, red, whatever the picture.
    void ReadBgrRows(std::uint8_t* const* rows, int count);
    void Finish();

    struct State;

private:
    void Start();

    std::unique_ptr<State> state_;
    std::vector<TRGBQuad> palette_;
    std::vector<std::uint8_t> indices_; // one row of palette indices
};

} // namespace varnelio
