#pragma once
// A TIFF photo's first page read with libtiff's RGBA interface: RGB, grey, palette, CMYK, YCbCr
// and the rest of what it converts, 8 or 16 bits (rounded), stripped or tiled, any compression the
// library has. Rows come as stored, a strip or a row of tiles at a time; the Orientation tag goes
// into the camera data, which --auto-orient reads as for a JPEG. Alpha is laid on white.
//
//   TiffReader reader(file, options);   // directory read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: "Image TIFF incorrecte (...)" with libtiff's reason, "Image TIFF non prise en charge :
// ...", EImageTooLarge and what the options' check throws.

#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>

namespace varnelio {

class TiffReader final : public PhotoReader {
public:
    TiffReader(std::FILE* file, const PhotoReadOptions& options);
    ~TiffReader() override;
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    TSize StoredSize() const override;
    TSize RowSize() const override { return StoredSize(); }
    void ReadRows(std::uint8_t* const* rows, int count) override;
    void Finish() override {}
    const PhotoMetadata& Metadata() const override { return metadata_; }

    struct State;

private:
    std::unique_ptr<State> state_;
    PhotoMetadata metadata_;
};

PhotoFrame ReadTiffFrame(std::FILE* file);

} // namespace varnelio
