#pragma once
// Encoders read three bytes per pixel; a picture held otherwise is copied once into that form.
//
//   TBitmap copy;
//   const TBitmap& pixels = TrueColourView(picture, copy);

#include "platform/core/TBitmap.h"

namespace varnelio {

// `picture` itself when it is 24-bit, otherwise `copy` filled with its 24-bit form.
inline const TBitmap& TrueColourView(const TBitmap& picture, TBitmap& copy) {
    if (picture.PixelFormat() == TPixelFormat::pf24bit) {
        return picture;
    }
    copy = picture;
    copy.SetPixelFormat(TPixelFormat::pf24bit);
    return copy;
}

} // namespace varnelio
