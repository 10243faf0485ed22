#pragma once
// Pictures to Qt images and back.
//
//   QImage shown = ImageFromGraphic(*picture.Graphic());   // drawn at 24 bits, as a view shows it
//   TBitmap logo = BitmapFromImage(QImage(":/varnelio/logo.bmp"));

#include "platform/core/TBitmap.h"
#include "platform/core/TGraphic.h"

#include <QImage>

namespace varnelio {

// The picture drawn onto a 24-bit canvas of its size (a JPEG is decoded now); null when empty.
QImage ImageFromGraphic(TGraphic& graphic);
// A pf24bit copy of the image's colours (alpha dropped).
TBitmap BitmapFromImage(const QImage& image);

} // namespace varnelio
