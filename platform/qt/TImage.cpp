#include "platform/qt/TImage.h"

#include "platform/qt/BitmapImage.h"

#include <QPainter>

namespace varnelio {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::PictureChanged() {
    stale_ = true;
    if (autoSize_) {
        resize(picture_.Width(), picture_.Height());
    }
    update();
}

void TImage::setPicture(const QPixmap& pixmap) {
    if (pixmap.isNull()) {
        picture_.Clear();
    } else {
        picture_.SetGraphic(std::make_unique<TBitmap>(BitmapFromImage(pixmap.toImage())));
    }
    PictureChanged();
}

void TImage::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    // An empty picture leaves the current size alone.
    if (autoSize_ && picture_.Graphic() != nullptr) {
        resize(picture_.Width(), picture_.Height());
    }
}

void TImage::setTransparent(bool transparent) {
    transparent_ = transparent;
    PictureChanged();
}

const QImage& TImage::Shown() {
    if (stale_) {
        // Cleared before decoding, so a decode that throws is not tried again at every repaint;
        // shown_ then stays null until the next PictureChanged().
        stale_ = false;
        shown_ = QImage();
        if (TGraphic* graphic = picture_.Graphic()) {
            shown_ = ImageFromGraphic(*graphic);
            if (transparent_ && !shown_.isNull() && dynamic_cast<TBitmap*>(graphic) != nullptr) {
                shown_ = shown_.convertToFormat(QImage::Format_ARGB32);
                // Copied before the loop, which zeroes this pixel too. The comparison includes
                // alpha.
                const QRgb key = shown_.pixel(0, shown_.height() - 1);
                for (int y = 0; y < shown_.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(shown_.scanLine(y));
                    for (int x = 0; x < shown_.width(); ++x) {
                        if (row[x] == key) {
                            row[x] = 0;
                        }
                    }
                }
            }
        }
    }
    return shown_;
}

void TImage::paintEvent(QPaintEvent*) {
    const QImage& image = Shown();
    if (!image.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
}

} // namespace varnelio
