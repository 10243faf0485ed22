#pragma once
// A HEIF photo (HEIC from phones, AVIF) read with libheif: the primary image, grids and overlays
// composed, the file's own rotation, mirror and crop applied, so that the picture comes upright
// (an EXIF orientation tag must not turn it again). Deeper samples (10, 12 bits) are rounded to
// 8; a picture with an HDR tone curve (PQ, HLG) is made an sRGB one (HdrToSdr.h); alpha is laid on
// white. libheif reads the file's boxes and the data of the items it decodes, through a reader of
// ours, not the whole file; the picture is decoded whole at the first row asked for: libheif
// decodes nothing smaller. With keepGainMap, an HDR photo's gain map is decoded too (HeifGainMap.h).
//
//   HeifReader reader(file, options, "HEIF");   // file read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: "Image HEIF incorrecte (...)", "Image HEIF non prise en charge : ..." (with "AVIF" for
// those files), EReadError, EImageTooLarge and what the options' check throws.

#include "formats/HeifItems.h"
#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace varnelio {

class HeifReader final : public PhotoReader {
public:
    // `file` must stay open while the reader lives.
    HeifReader(std::FILE* file, const PhotoReadOptions& options, std::string_view formatName);
    ~HeifReader() override;
    HeifReader(const HeifReader&) = delete;
    HeifReader& operator=(const HeifReader&) = delete;

    TSize StoredSize() const override;
    TSize RowSize() const override { return StoredSize(); }
    void ReadRows(std::uint8_t* const* rows, int count) override;
    void Finish() override;
    const PhotoMetadata& Metadata() const override { return metadata_; }
    // Decodes the picture now rather than at the first row, so that a failure comes here.
    void Decode();

    struct State;

private:
    void KeepGainMap(const PhotoReadOptions& options);

    std::unique_ptr<State> state_;
    PhotoMetadata metadata_;
};

PhotoFrame ReadHeifFrame(std::FILE* file, std::string_view formatName);

// What a reader of the file holds of it: its metadata box, parsed by us and by the library, and the
// data of the items the picture is decoded from, copied by the library and by the decoder.
std::int64_t HeldFileBytes(const HeifItems& items);

} // namespace varnelio
