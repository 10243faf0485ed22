#pragma once
// A picture with a high-dynamic-range tone curve (PQ or HLG, as HEIF and AVIF files from phones
// and cameras carry) made into an ordinary sRGB picture: the samples to light in candelas, the
// reference white of 203 cd/m² to the screen's white, brighter light rolled off smoothly towards
// the white (highlights keep their detail instead of being cut), the colours' primaries converted
// to sRGB's, and the sRGB curve. The hue of each pixel is kept: its three colours are scaled
// together.
//
//   const HdrToSdr toSdr(HdrCurve::Pq, bt2020Chromaticities, 1023);
//   toSdr.ToBgrRow(samples, channels, width, bgr);   // 16-bit words, alpha laid on white

#include <array>
#include <cstdint>
#include <vector>

namespace varnelio {

enum class HdrCurve { Pq, Hlg };

class HdrToSdr {
public:
    // Red, green, blue and white x and y; the samples' largest value.
    HdrToSdr(HdrCurve curve, const std::array<double, 8>& chromaticities, int maxValue);

    // Red, green, blue (then alpha when `channels` is 4) in 16-bit words of the machine's order.
    void ToBgrRow(const std::uint8_t* samples, int channels, int width, std::uint8_t* bgr) const;

    // One colour's light relative to the reference white (1: the screen's white; HLG's scene light
    // before the display's own gamma), for the tests.
    double Light(int sample) const { return light_[static_cast<std::size_t>(sample)]; }

private:
    HdrCurve curve_;
    int maxValue_;
    std::vector<float> light_;         // per sample value
    std::array<float, 9> toSrgb_{};    // the primaries' linear conversion, rows of three
    std::array<float, 3> luminance_;   // the weights of red, green, blue in the light
    float whitePoint_;                 // the brightest light the file may hold, relative to the white
    std::vector<std::uint8_t> encode_; // sRGB curve over 0..1 in kEncodeSteps steps
};

} // namespace varnelio
