#pragma once
// Decoding JPEG bytes with the program's parameters: full size, block smoothing, grayscale
// quantised to 236 grey levels (Floyd-Steinberg) into a palette bitmap, colour into blue, green,
// red rows. CMYK and YCCK files are converted to RGB (Adobe files store them inverted); other
// component counts are refused with EJPEGColorSpace.
//
//   JpegHeader h = ReadJpegHeader(bytes);        // JpegRowReader.h: EJPEG, EImageTooLarge
//   TBitmap b = DecodeJpeg(bytes);               // EJPEG, EJPEGColorSpace, EImageTooLarge

#include "pipeline/JpegRowReader.h"
#include "platform/core/TBitmap.h"

#include <cstdint>
#include <span>

namespace varnelio {

TBitmap DecodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace varnelio
