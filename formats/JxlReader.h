#pragma once
// A JPEG XL photo read with libjxl: lossy or lossless, 8 to 32 bits (rounded to 8), grey or colour,
// alpha (laid on white); the header's orientation applied, so that the picture comes upright (an
// EXIF orientation tag must not turn it again); an animation gives its first frame. The samples
// are taken in the colour space the file describes; a space other than sRGB is the photo's colour
// profile (for --srgb), and the Exif box its camera data. The file is read whole and decoded whole
// at the first row asked for, on the conversion's threads.
//
//   JxlReader reader(file, options);   // file read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: "Image JPEG XL incorrecte (...)", EReadError, EImageTooLarge and what the options' check
// throws.

#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>

namespace varnelio {

class JxlReader final : public PhotoReader {
public:
    JxlReader(std::FILE* file, const PhotoReadOptions& options);
    ~JxlReader() override;
    JxlReader(const JxlReader&) = delete;
    JxlReader& operator=(const JxlReader&) = delete;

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

// The frame from the file's first bytes (the whole file when its headers need more).
PhotoFrame ReadJxlFrame(std::FILE* file);

} // namespace varnelio
