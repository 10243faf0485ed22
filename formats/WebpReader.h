#pragma once
// A WebP photo read with libwebp: lossy or lossless, with alpha (laid on white); an animation
// gives its first frame as a viewer shows it. The file is read whole and decoded whole when the
// first rows are asked for, on two threads when the conversion has two. With a reduced scale
// (--fast) libwebp scales the picture to eight times the web version while decoding.
//
//   WebpReader reader(file, options);   // file read, size checked
//   reader.ReadRows(rows, 16);
//
// Errors: "Image WebP incorrecte (...)", EReadError, EImageTooLarge and what the options' check
// throws.

#include "pipeline/PhotoReader.h"

#include <cstdio>
#include <memory>

namespace varnelio {

class WebpReader final : public PhotoReader {
public:
    WebpReader(std::FILE* file, const PhotoReadOptions& options);
    ~WebpReader() override;
    WebpReader(const WebpReader&) = delete;
    WebpReader& operator=(const WebpReader&) = delete;

    TSize StoredSize() const override;
    TSize RowSize() const override;
    void ReadRows(std::uint8_t* const* rows, int count) override;
    void Finish() override {}
    const PhotoMetadata& Metadata() const override { return metadata_; }

    struct State;

private:
    std::unique_ptr<State> state_;
    PhotoMetadata metadata_;
};

// The frame from the file's first bytes (the whole file when its headers need more).
PhotoFrame ReadWebpFrame(std::FILE* file);

} // namespace varnelio
