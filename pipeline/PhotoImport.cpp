#include "pipeline/PhotoImport.h"

#include "pipeline/BmpReader.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/JpegErrorManager.h"
#include "pipeline/TJPEGImage.h"

#include <mutex>

namespace varnelio {

namespace {

// Before a BMP file is read whole: its headers, and room for the file, the bitmap it makes and the
// working bitmap it is drawn into.
void AdmitBmp(std::span<const std::uint8_t> head, std::int64_t size) {
    const BmpDimensions bmp = ReadBmpDimensions(head, size);
    RequireConversionMemory(size + BitmapBytes(bmp.width, bmp.height, bmp.bitsPerPixel) +
                            BitmapBytes(bmp.width, bmp.height));
}

// Before a JPEG file is read whole: the start-of-image marker (what the library would say of the
// file without it), and room for its bytes; decoding checks the rest once the header is read.
void AdmitJpeg(std::span<const std::uint8_t> head, std::int64_t size) {
    if (head.size() >= 2 && (head[0] != 0xFF || head[1] != 0xD8)) {
        throw EJPEG(JERR_NO_SOI);
    }
    RequireConversionMemory(size);
}

} // namespace

void RegisterPhotoFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        TPicture::RegisterFileFormat(
            "bmp",
            [](std::vector<std::uint8_t> bytes) -> std::unique_ptr<TGraphic> {
                return std::make_unique<TBitmap>(ReadBmp(bytes));
            },
            AdmitBmp);
        const auto jpeg = [](std::vector<std::uint8_t> bytes) -> std::unique_ptr<TGraphic> {
            return TJPEGImage::Load(std::move(bytes));
        };
        TPicture::RegisterFileFormat("jpeg", jpeg, AdmitJpeg);
        TPicture::RegisterFileFormat("jpg", jpeg, AdmitJpeg);
    });
}

void FlattenPhoto(TPicture& photo, TBitmap& workBitmap) {
    workBitmap.SetPixelFormat(TPixelFormat::pf24bit);
    workBitmap.SetWidth(photo.Width());
    workBitmap.SetHeight(photo.Height());
    if (TGraphic* graphic = photo.Graphic()) {
        graphic->Draw(workBitmap);
    }
}

const PhotoMetadata& PhotoMetadataOf(const TPicture& photo) {
    static const PhotoMetadata none;
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(photo.Graphic());
    return jpeg != nullptr ? jpeg->Metadata() : none;
}

} // namespace varnelio
