#pragma once
// TIFF files made in the test with libtiff: any photometric interpretation, 8 or 16 bits, strips or
// tiles, one plane or several, several pages, the tags that carry camera data and a colour profile.
//
//   TiffPicture p{.width = 2, .height = 1, .samples = {255, 0, 0, 0, 0, 255}};
//   std::vector<uint8_t> file = MakeTiff({p});

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelio::test {

struct TiffPicture {
    int width = 0;
    int height = 0;
    int photometric = 2;          // PHOTOMETRIC_RGB; 0/1 grey, 3 palette, 5 CMYK, 6 YCbCr (JPEG-compressed)
    int channels = 3;             // samples per pixel, alpha included
    bool alpha = false;           // the last channel is unassociated alpha
    bool associatedAlpha = false; // with alpha: the colours carry it multiplied in
    int depth = 8;
    int compression = 1; // COMPRESSION_NONE; 5 LZW, 8 Deflate, 7 JPEG
    bool tiled = false;  // 32 x 32 tiles (libtiff 4.5 misreads uncompressed tiles under 1 KB); strips of 3
                         // rows otherwise
    bool separatePlanes = false;
    // Rows top first, every channel of every pixel (palette indices for a palette picture).
    std::vector<std::uint16_t> samples;
    std::vector<std::uint16_t> palette; // red, green, blue maps of 2^depth 16-bit entries each
    int orientation = 0;                // 0: no tag
    std::string make;                   // empty: no tag
    std::string dateTimeOriginal;       // in an EXIF directory; empty: none
    std::vector<std::uint8_t> iccProfile;
};

// The pictures as the pages of one file.
std::vector<std::uint8_t> MakeTiff(const std::vector<TiffPicture>& pages);

// An 8-bit RGB photo of the bitmap (pf24bit) with the orientation and make of the camera data
// ("Exif\0\0" onwards, read with libexif) and the colour profile, each when not empty.
std::vector<std::uint8_t> TiffPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile);

} // namespace varnelio::test
