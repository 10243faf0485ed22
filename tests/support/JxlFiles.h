#pragma once
// JPEG XL files made in the test with libjxl's encoder: lossless or lossy, grey or colour, with or
// without alpha, 8 or 16 bits, a header orientation, camera data (plain or compressed Exif box), a
// colour profile, several frames.
//
//   std::vector<uint8_t> file = MakeJxl({.width = 2, .height = 1, .samples = {255, 0, 0, 0, 0, 255}});

#include <cstdint>
#include <vector>

namespace varnelio::test {

struct JxlFixture {
    int width = 1;
    int height = 1;
    int channels = 3; // 1 grey, 2 grey and alpha, 3 red green blue, 4 with alpha
    int bits = 8;     // 8: one byte a sample; 16: words in the machine's order, two bytes each
    std::vector<std::uint8_t> samples; // row by row; a frame's worth for each frame
    bool lossless = true;              // otherwise at distance 1
    int orientation = 1;
    std::vector<std::uint8_t> exif; // "Exif\0\0" onwards; the box holds it from the TIFF header on
    bool compressedBoxes = false;   // the Exif box compressed with Brotli ("brob")
    std::vector<std::uint8_t> iccProfile;
    int frames = 1; // more: an animation, each frame the same samples brightened by 100
};

std::vector<std::uint8_t> MakeJxl(const JxlFixture& fixture);

// 16-bit samples as the fixture's bytes.
std::vector<std::uint8_t> Words(const std::vector<std::uint16_t>& samples);

} // namespace varnelio::test
