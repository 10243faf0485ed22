#include "pipeline/TJPEGImage.h"

#include "pipeline/ConversionMemory.h"
#include "pipeline/JpegDecoder.h"
#include "pipeline/JpegRowReader.h"

#include <utility>

namespace varnelio {

std::unique_ptr<TJPEGImage> TJPEGImage::Load(std::vector<std::uint8_t> bytes) {
    auto image = std::make_unique<TJPEGImage>();
    image->bytes_ = std::move(bytes);
    if (!image->bytes_.empty()) {
        JpegHeader header = ReadJpegHeader(image->bytes_, true);
        image->width_ = header.width;
        image->height_ = header.height;
        image->metadata_.exif = std::move(header.exif);
        image->metadata_.iccProfile = std::move(header.iccProfile);
    }
    return image;
}

const TBitmap& TJPEGImage::DecodedBitmap() {
    if (!decoded_) {
        decoded_ = DecodeJpeg(bytes_);
    }
    return *decoded_;
}

void TJPEGImage::Draw(TBitmap& canvas) {
    if (!decoded_ && canvas.PixelFormat() == TPixelFormat::pf24bit && canvas.Width() == width_ &&
        canvas.Height() == height_ && width_ > 0) {
        // The usual draw, into a working bitmap of the photo's size: decode straight into it rather
        // than keep a second full-size copy that nothing draws again.
        // The file's bytes, the decoder and the bitmap drawn into.
        JpegReadOptions options;
        options.check = [&](const PhotoFrame& frame) {
            RequireConversionMemory(static_cast<std::int64_t>(bytes_.size()) + frame.decoderBytes +
                                    BitmapBytes(frame.width, frame.height));
        };
        JpegRowReader reader(bytes_, options);
        for (int y = 0; y < reader.Height() && y < canvas.Height(); ++y) {
            std::uint8_t* row = canvas.ScanLine(y);
            reader.ReadBgrRows(&row, 1);
        }
        reader.Finish();
        return;
    }
    const_cast<TBitmap&>(DecodedBitmap()).Draw(canvas);
}

} // namespace varnelio
