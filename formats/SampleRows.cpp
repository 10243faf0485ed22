/*
 * Turns one row of stored samples into 8-bit blue, green, red pixels. ToBgrRow chooses by maximum
 * value: four common maxima go through ConvertChannels, which chooses by channel count and kind of
 * alpha and ends in a Convert loop whose divisor is a compile-time constant; other maxima go to
 * ConvertWords, which does the same sums at run time. No sample above the maximum reaches the
 * arithmetic, and the formulas for alpha rely on that. Nothing is kept between calls.
 */
#include "formats/SampleRows.h"

#include <algorithm>
#include <cstring>

namespace varnelio {

namespace {

// The maximum value is odd, so v * 255 / max never falls half-way between two levels: adding half
// the maximum before dividing rounds to the nearest.
template <std::uint64_t Max> std::uint8_t Scaled(std::uint64_t value) {
    // With Max 65535, v = 128 gives (32640 + 32767) / 65535 = 0 and v = 129 gives (32895 + 32767)
    // / 65535 = 1: the step lies at 128.5.
    return static_cast<std::uint8_t>((value * 255 + Max / 2) / Max);
}

// The sample laid on white by its alpha: (c a + max (max - a)) / max, scaled to 0..255.
template <std::uint64_t Max> std::uint8_t OnWhite(std::uint64_t value, std::uint64_t alpha) {
    constexpr std::uint64_t kDivisor = Max * Max;
    // Alpha must be at most Max, or the unsigned Max - alpha wraps. The largest product, 65535 *
    // 65535 * 255, fits well within 64 bits. Black at alpha 128 of 255 gives (255 * 127 * 255 +
    // 32512) / 65025 = 127.
    return static_cast<std::uint8_t>(((value * alpha + Max * (Max - alpha)) * 255 + kDivisor / 2) / kDivisor);
}

// A colour that carries its alpha multiplied in, laid on white: c + max - a (at most max).
template <std::uint64_t Max> std::uint8_t PremultipliedOnWhite(std::uint64_t value, std::uint64_t alpha) {
    // Max is added before alpha is taken off, so the unsigned sum cannot drop below zero. The cap
    // matters when a colour exceeds its own alpha: 200 with alpha 100 of 255 gives 355, held to
    // 255.
    const std::uint64_t onWhite = std::min(value + Max - alpha, Max);
    return static_cast<std::uint8_t>((onWhite * 255 + Max / 2) / Max);
}

template <std::uint64_t Max, bool Premultiplied>
std::uint8_t Composed(std::uint64_t value, std::uint64_t alpha) {
    if constexpr (Premultiplied) {
        return PremultipliedOnWhite<Max>(value, alpha);
    } else {
        return OnWhite<Max>(value, alpha);
    }
}

// A decoder may leave values above a 10- or 12-bit maximum in a damaged picture.
template <typename Sample, std::uint64_t Max> struct Samples {
    const std::uint8_t* bytes;
    std::uint64_t operator[](int i) const {
        Sample value;
        // Copied rather than cast, so a row of words may start at any address.
        std::memcpy(&value, bytes + static_cast<std::size_t>(i) * sizeof(Sample), sizeof(Sample));
        // The clamp is compiled in only where the type can hold more than Max: a 10-bit word of
        // 1500 reads as 1023, while bytes up to 255 and words up to 65535 need no test.
        if constexpr (Max < (std::uint64_t{1} << (8 * sizeof(Sample))) - 1) {
            return value < Max ? value : Max;
        }
        return value;
    }
};

template <typename Sample, int Channels, std::uint64_t Max, bool Premultiplied = false>
void Convert(const std::uint8_t* bytes, int width, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x, bytes += Channels * sizeof(Sample), bgr += 3) {
        const Samples<Sample, Max> samples{bytes};
        if constexpr (Channels == 1) {
            bgr[0] = bgr[1] = bgr[2] = Scaled<Max>(samples[0]);
        } else if constexpr (Channels == 2) {
            bgr[0] = bgr[1] = bgr[2] = Composed<Max, Premultiplied>(samples[0], samples[1]);
        } else if constexpr (Channels == 3) {
            bgr[0] = Scaled<Max>(samples[2]);
            bgr[1] = Scaled<Max>(samples[1]);
            bgr[2] = Scaled<Max>(samples[0]);
        } else {
            bgr[0] = Composed<Max, Premultiplied>(samples[2], samples[3]);
            bgr[1] = Composed<Max, Premultiplied>(samples[1], samples[3]);
            bgr[2] = Composed<Max, Premultiplied>(samples[0], samples[3]);
        }
    }
}

// Any other maximum (a 14-bit picture): the same arithmetic with a divisor known only now.
void ConvertWords(const std::uint8_t* bytes, const SampleLayout& layout, int width, std::uint8_t* bgr) {
    // Two bytes are read for each sample whatever the maximum is, so a layout sent here needs a
    // maxValue above 255, where RowBytes counts words too.
    const std::uint64_t max = static_cast<std::uint64_t>(layout.maxValue);
    const auto scaled = [max](std::uint64_t v) {
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    };
    const auto onWhite = [max, &layout](std::uint64_t v, std::uint64_t a) {
        if (layout.premultiplied) {
            return static_cast<std::uint8_t>((std::min(v + max - a, max) * 255 + max / 2) / max);
        }
        return static_cast<std::uint8_t>(((v * a + max * (max - a)) * 255 + max * max / 2) / (max * max));
    };
    const int channels = layout.channels;
    for (int x = 0; x < width; ++x, bgr += 3) {
        // Room for four samples, so channels may not exceed 4; those the layout lacks stay zero.
        std::uint16_t s[4] = {};
        std::memcpy(s, bytes + static_cast<std::size_t>(x) * channels * 2,
                    static_cast<std::size_t>(channels) * 2);
        // Keeps max - a from wrapping below: with a maximum of 16383, a stray 20000 becomes 16383.
        for (std::uint16_t& v : s) {
            v = static_cast<std::uint16_t>(v > max ? max : v);
        }
        switch (channels) {
        case 1:
            bgr[0] = bgr[1] = bgr[2] = scaled(s[0]);
            break;
        case 2:
            bgr[0] = bgr[1] = bgr[2] = onWhite(s[0], s[1]);
            break;
        case 3:
            bgr[0] = scaled(s[2]);
            bgr[1] = scaled(s[1]);
            bgr[2] = scaled(s[0]);
            break;
        default:
            bgr[0] = onWhite(s[2], s[3]);
            bgr[1] = onWhite(s[1], s[3]);
            bgr[2] = onWhite(s[0], s[3]);
            break;
        }
    }
}

template <typename Sample, std::uint64_t Max>
void ConvertChannels(const std::uint8_t* samples, const SampleLayout& layout, int width, std::uint8_t* bgr) {
    switch (layout.channels) {
    case 1:
        return Convert<Sample, 1, Max>(samples, width, bgr);
    case 2:
        return layout.premultiplied ? Convert<Sample, 2, Max, true>(samples, width, bgr)
                                    : Convert<Sample, 2, Max>(samples, width, bgr);
    case 3:
        return Convert<Sample, 3, Max>(samples, width, bgr);
    default:
        return layout.premultiplied ? Convert<Sample, 4, Max, true>(samples, width, bgr)
                                    : Convert<Sample, 4, Max>(samples, width, bgr);
    }
}

} // namespace

void ToBgrRow(const std::uint8_t* samples, const SampleLayout& layout, int width, std::uint8_t* bgr) {
    switch (layout.maxValue) {
    case 255:
        return ConvertChannels<std::uint8_t, 255>(samples, layout, width, bgr);
    case 1023:
        return ConvertChannels<std::uint16_t, 1023>(samples, layout, width, bgr);
    case 4095:
        return ConvertChannels<std::uint16_t, 4095>(samples, layout, width, bgr);
    case 65535:
        return ConvertChannels<std::uint16_t, 65535>(samples, layout, width, bgr);
    default:
        return ConvertWords(samples, layout, width, bgr);
    }
}

} // namespace varnelio
