#include "PhotoImport.h"

#include "BmpReader.h"
#include "TJPEGImage.h"

#include <mutex>

namespace varnelio {

void RegisterPhotoFormats() {
    static std::once_flag once;
    std::call_once(once, [] {
        TPicture::RegisterFileFormat("bmp", [](std::vector<std::uint8_t> bytes) -> std::unique_ptr<TGraphic> {
            return std::make_unique<TBitmap>(ReadBmp(bytes));
        });
        const auto jpeg = [](std::vector<std::uint8_t> bytes) -> std::unique_ptr<TGraphic> {
            return TJPEGImage::Load(std::move(bytes));
        };
        TPicture::RegisterFileFormat("jpeg", jpeg);
        TPicture::RegisterFileFormat("jpg", jpeg);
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

} // namespace varnelio
