#pragma once
// PNG files made in the test with libpng: any colour type and depth, palettes, tRNS, interlacing,
// and the chunks that describe colours or carry camera data.
//
//   PngPicture p{.width = 2, .height = 1, .colourType = kPngRgb, .samples = {255, 0, 0, 0, 0, 255}};
//   std::vector<uint8_t> file = MakePng(p);

#include "platform/core/TBitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace varnelio::test {

inline constexpr int kPngGrey = 0;
inline constexpr int kPngRgb = 2;
inline constexpr int kPngPalette = 3;
inline constexpr int kPngGreyAlpha = 4;
inline constexpr int kPngRgba = 6;

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = kPngRgb;
    int depth = 8;
    bool interlaced = false;
    // Rows top first, every channel of every pixel (palette indices for a palette picture).
    std::vector<std::uint16_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;
    std::vector<std::uint8_t> paletteAlpha;                // tRNS of a palette picture
    std::optional<std::array<std::uint16_t, 3>> colourKey; // tRNS of grey (first value) or colour
    double gamma = 0;                                      // gAMA as the file states it (0.45455)
    std::optional<std::array<double, 8>> chromaticities;   // cHRM: red, green, blue, white x and y
    bool srgb = false;
    std::vector<std::uint8_t> iccProfile;
    std::vector<std::uint8_t> exif; // the TIFF structure of an eXIf chunk
    bool exifAfterImage = false;
};

std::vector<std::uint8_t> MakePng(const PngPicture& picture);

// An 8-bit colour PNG of the bitmap (pf24bit) with the camera data ("Exif\0\0" onwards, as a JPEG
// holds it) and the colour profile, each when not empty.
std::vector<std::uint8_t> PngPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                   const std::vector<std::uint8_t>& iccProfile);

// The file with its header claiming another size (its checksum made right), the data unchanged.
std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                      std::uint32_t height);

// The file with a chunk of this type and data put right after its header (IHDR).
std::vector<std::uint8_t> WithPngChunk(std::vector<std::uint8_t> png, const char* type,
                                       const std::vector<std::uint8_t>& data);

// Channels of a colour type (1 for a palette).
int PngChannels(int colourType);

} // namespace varnelio::test
