#pragma once
// Rows of samples as the format libraries hand them out, turned into the blue, green, red rows the
// resampler takes: grey or colour, with or without alpha, in bytes or in 16-bit words.
//
//   const SampleLayout rgba16{4, 65535};
//   ToBgrRow(row, rgba16, width, bgr);
//
// Samples are scaled to 0..255 and rounded to the nearest (a 16-bit sample v gives round(v / 257),
// where dropping the low byte would darken half the values by one level); transparent pixels are
// laid on white from the full-precision samples, rounded once: c a + max (max - a) over max for
// colours stored apart from their alpha, c + max - a for colours that carry it multiplied in.

#include <cstddef>
#include <cstdint>

namespace varnelio {

struct SampleLayout {
    int channels = 3;           // 1 grey, 2 grey and alpha, 3 red green blue, 4 red green blue alpha
    int maxValue = 255;         // 255: one byte a sample; above: 16-bit words in the machine's order
    bool premultiplied = false; // with alpha: the colours carry it multiplied in
    bool Words() const { return maxValue > 255; }
    std::size_t RowBytes(int width) const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * (Words() ? 2 : 1);
    }
};

void ToBgrRow(const std::uint8_t* samples, const SampleLayout& layout, int width, std::uint8_t* bgr);

} // namespace varnelio
