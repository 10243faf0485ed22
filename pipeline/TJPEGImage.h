#pragma once
// The JPEG picture class of the format table. Loading keeps the file's bytes and reads only the
// header (size, and the camera data and colour profile that come before the picture); the pixels
// are decoded when drawn. A draw onto a 24-bit bitmap of the photo's
// own size (what FlattenPhoto does) decodes straight into it; other draws decode once into a
// kept bitmap.
//
//   auto jpeg = TJPEGImage::Load(ReadWholeFile(path));   // EJPEG on a bad header
//   jpeg->Draw(workBitmap);                              // decodes now
//   jpeg->Metadata().exif;                               // "Exif\0\0" onwards; empty without

#include "pipeline/PhotoReader.h"
#include "platform/core/TBitmap.h"
#include "platform/core/TGraphic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace varnelio {

class TJPEGImage : public TGraphic {
public:
    static std::unique_ptr<TJPEGImage> Load(std::vector<std::uint8_t> bytes);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Draw(TBitmap& canvas) override;

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The first EXIF segment and the ICC profile, as the batch's JPEG reader keeps them.
    const PhotoMetadata& Metadata() const { return metadata_; }
    // The decoded picture (pf24bit, or pf8bit with a grey palette), decoding it if needed.
    const TBitmap& DecodedBitmap();

private:
    std::vector<std::uint8_t> bytes_;
    int width_ = 0;
    int height_ = 0;
    PhotoMetadata metadata_;
    std::optional<TBitmap> decoded_;
};

} // namespace varnelio
