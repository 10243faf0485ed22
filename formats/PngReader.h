#pragma once
// A PNG photo read with libpng: every colour type and depth, palettes and tRNS transparency (laid
// on white), interlaced or not; the samples as they are, whatever gAMA, cHRM or sRGB say (those
// go to the metadata for --srgb). Rows are read as they are asked for, except interlaced pictures,
// which are decoded whole first.
//
//   PngReader reader(file, options);   // header read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: "Image PNG incorrecte (...)" with libpng's reason, EReadError, EImageTooLarge and what
// the options' check throws.

#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>

namespace varnelio {

class PngReader final : public PhotoReader {
public:
    PngReader(std::FILE* file, const PhotoReadOptions& options);
    ~PngReader() override;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // The size and memory a reader of this file checks, from its headers.
    PhotoFrame Frame() const;

    TSize StoredSize() const override;
    TSize RowSize() const override { return StoredSize(); }
    void ReadRows(std::uint8_t* const* rows, int count) override;
    void Finish() override;
    const PhotoMetadata& Metadata() const override { return metadata_; }
    // The colour chunks precede the picture, but an eXIf chunk may follow it.
    bool MetadataBeforeRows() const override { return !keepMetadata_ || !metadata_.exif.empty(); }

    struct State;

private:
    void KeepMetadata();

    std::unique_ptr<State> state_;
    PhotoMetadata metadata_;
    bool keepMetadata_ = false;
};

// The frame from the file's headers (read from its start).
PhotoFrame ReadPngFrame(std::FILE* file);

} // namespace varnelio
