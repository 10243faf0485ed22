#pragma once
// A TIFF photo's first page: grey and RGB of 8 or 16 bits from their own samples at full depth
// (TiffSampleBands.h), palette, CMYK, YCbCr and the rest through libtiff's RGBA interface;
// stripped or tiled, any compression the library has. Rows come as stored, a strip or a row of
// tiles at a time; the Orientation tag goes into the camera data, which --auto-orient reads as for
// a JPEG. Alpha is laid on white, from the full-depth samples, rounded once.
//
//   TiffReader reader(file, options);   // directory read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: EDamagedPicture, ETruncatedPicture, EUnsupportedPicture (libtiff's reason beside),
// EImageTooLarge and what the options' check throws.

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
