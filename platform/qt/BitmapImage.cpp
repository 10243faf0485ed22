#include "platform/qt/BitmapImage.h"

#include <cstring>

namespace varnelio {

QImage ImageFromGraphic(TGraphic& graphic) {
    if (graphic.Empty()) {
        return {};
    }
    TBitmap canvas;
    canvas.SetPixelFormat(TPixelFormat::pf24bit);
    canvas.SetSize(graphic.Width(), graphic.Height());
    graphic.Draw(canvas);
    QImage image(canvas.Width(), canvas.Height(), QImage::Format_BGR888);
    // Only the pixels' own bytes are copied, because a QImage line is padded to 4 bytes: 3 pixels
    // take 9 bytes of a 12-byte line.
    const auto rowBytes = static_cast<std::size_t>(canvas.Width()) * 3;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::memcpy(image.scanLine(y), canvas.ScanLine(y), rowBytes);
    }
    return image;
}

TBitmap BitmapFromImage(const QImage& image) {
    // Converting first gives three bytes per pixel whatever the source's depth.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(bgr.width(), bgr.height());
    const auto rowBytes = static_cast<std::size_t>(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y) {
        std::memcpy(bitmap.ScanLine(y), bgr.constScanLine(y), rowBytes);
    }
    return bitmap;
}

} // namespace varnelio
