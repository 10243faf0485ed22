#pragma once
// A TIFF picture's own samples, read a band of rows at a time (a strip, or a row of tiles) at
// their full depth, for the layouts whose samples need no conversion but to 8 bits on white:
// grey and RGB of 8 or 16 bits, with or without alpha (associated or not), in one plane or
// several, any compression. libtiff's RGBA interface, which does the rest, cuts 16-bit samples to
// 8 before it composes them and takes a grey picture's alpha as if it were multiplied in.
//
//   std::optional<TiffSampleLayout> layout = DirectTiffLayout(tiff);
//   TiffSampleBands bands(tiff, *layout, width, bandRows);
//   const std::uint8_t* row = bands.Row(y);     // layout->rows samples: ToBgrRow(row, layout->rows, ...)
//
// Errors: what `fail` throws when libtiff refuses a strip or a tile.

#include "formats/SampleRows.h"

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace varnelio {

struct TiffSampleLayout {
    int samplesPerPixel = 1;
    int bytesPerSample = 1;
    bool separatePlanes = false;
    bool minIsWhite = false;
    // The samples a row keeps, in their order: grey or red, green, blue, then alpha.
    std::vector<int> kept;
    SampleLayout rows; // what the kept samples are
};

// The layout when the picture is one of those above; nullopt for the RGBA interface's others.
std::optional<TiffSampleLayout> DirectTiffLayout(TIFF* tiff);

class TiffSampleBands {
public:
    TiffSampleBands(TIFF* tiff, TiffSampleLayout layout, std::uint32_t width, std::uint32_t height,
                    std::uint32_t bandRows, std::function<void()> fail);

    // Row `y`'s kept samples; the band that holds it is read when it is not the one held. Rows
    // are asked for top first.
    const std::uint8_t* Row(std::uint32_t y);
    const TiffSampleLayout& Layout() const { return layout_; }

    // The bytes held at most: the band, and libtiff's strip or tile of one plane.
    static std::int64_t Bytes(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
                              std::uint32_t bandRows);

private:
    void ReadBand(std::uint32_t top);
    void ReadStrips(std::uint32_t top, std::uint32_t rows);
    void ReadTiles(std::uint32_t top, std::uint32_t rows);
    void InvertGrey(std::uint32_t rows);
    // Copies `columns` pixels of plane `plane` (all samples when contiguous) from `from`, whose
    // rows are `fromPixels` pixels apart, into the band at column `x`.
    void Gather(const std::uint8_t* from, std::uint32_t fromPixels, int plane, std::uint32_t x,
                std::uint32_t columns, std::uint32_t rows);

    TIFF* tiff_;
    TiffSampleLayout layout_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t bandRows_;
    std::function<void()> fail_;
    std::size_t pixelBytes_; // of a kept pixel
    std::vector<std::uint8_t> band_;
    std::vector<std::uint8_t> piece_; // a strip or a tile as libtiff decodes it
    std::uint32_t bandTop_ = 0;
    std::uint32_t bandHeld_ = 0; // rows of the band held
};

} // namespace varnelio
