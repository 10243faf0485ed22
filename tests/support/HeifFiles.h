#pragma once
// HEIC and AVIF files made in the test with libheif's encoders (x265, aom): 8 or 10 bits, alpha,
// colours described by numbers (nclx) or by a profile, camera data; AVIF grids with libavif's.
//
//   HeifPicture p{.width = 64, .height = 48, .samples = rgb};
//   std::vector<uint8_t> file = MakeHeif(p);

#include "platform/core/TBitmap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace varnelio::test {

struct HeifNclx {
    int primaries = 1; // 1 BT.709, 9 BT.2020, 12 Display P3
    int transfer = 13; // 13 sRGB, 16 PQ, 18 HLG
    int matrix = 6;
};

struct HeifPicture {
    int width = 0;
    int height = 0;
    int depth = 8; // 8 or 10
    bool alpha = false;
    bool avif = false; // AV1 rather than HEVC
    // Rows top first, red, green, blue (then alpha) of every pixel, up to 2^depth - 1.
    std::vector<std::uint16_t> samples;
    std::optional<HeifNclx> nclx;
    std::vector<std::uint8_t> iccProfile;
    std::vector<std::uint8_t> exif; // "Exif\0\0" onwards, as a JPEG holds it
    // XMP items after the camera data, each of `xmpBytes` bytes.
    int xmpItems = 0;
    std::size_t xmpBytes = 0;
};

std::vector<std::uint8_t> MakeHeif(const HeifPicture& picture);

// A photo of the bitmap (pf24bit) at a high quality, with its camera data and colour profile.
std::vector<std::uint8_t> HeifPhoto(const TBitmap& bitmap, const std::vector<std::uint8_t>& exif,
                                    const std::vector<std::uint8_t>& iccProfile);

// An AVIF whose primary image is a grid of `columns` x `rows` tiles of 64 x 64 pixels, made with
// libavif's encoder: grey tiles, the first at brightness `first`, each next one 40 levels lighter.
// libavif numbers the grid item 1 and its tiles from 2, row by row.
std::vector<std::uint8_t> MakeAvifGrid(int columns, int rows, int first);

// An AVIF made with libavif's encoder from 8-bit red, green, blue samples (rows top first), with
// the transforms a viewer applies: a crop (clean aperture) when `cropWidth` is set, `quarterTurns`
// anticlockwise, a mirror (0: top and bottom exchanged, 1: left and right; -1: none).
struct AvifPicture {
    int width = 0;
    int height = 0;
    bool subsampled = true; // 4:2:0, else 4:4:4
    std::vector<std::uint8_t> rgb;
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    int quarterTurns = 0;
    int mirror = -1;
};

std::vector<std::uint8_t> MakeAvif(const AvifPicture& picture);

// The file with the size every image spatial extent ("ispe": of a grid and of its tiles) claims
// changed.
std::vector<std::uint8_t> WithHeifSize(std::vector<std::uint8_t> heif, std::uint32_t width,
                                       std::uint32_t height);

} // namespace varnelio::test
