#include "TJPEGImage.h"

#include "JpegDecoder.h"

namespace varnelio {

std::unique_ptr<TJPEGImage> TJPEGImage::Load(std::vector<std::uint8_t> bytes) {
    auto image = std::make_unique<TJPEGImage>();
    image->bytes_ = std::move(bytes);
    if (!image->bytes_.empty()) {
        const JpegHeader header = ReadJpegHeader(image->bytes_);
        image->width_ = header.width;
        image->height_ = header.height;
    }
    return image;
}

const TBitmap& TJPEGImage::DecodedBitmap() {
    if (!decoded_) {
        decoded_ = DecodeJpeg(bytes_);
    }
    return *decoded_;
}

void TJPEGImage::Draw(TBitmap& canvas) { const_cast<TBitmap&>(DecodedBitmap()).Draw(canvas); }

} // namespace varnelio
