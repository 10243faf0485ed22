/*
 * Turns rows of 16-bit HDR samples into 8-bit BGR. The constructor does the costly work once: a
 * table from sample to light, the matrix to sRGB's primaries, the luminance weights and a table
 * for the sRGB curve. ToBgrRow then takes each pixel through them in a fixed order: light, HLG
 * display gain, roll-off by luminance, primaries, curve, alpha. It changes no member, so rows may
 * be converted in any order.
 */
#include "formats/HdrToSdr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnelio {

namespace {

constexpr double kReferenceWhite = 203; // cd/m², the white of SDR content within HDR (ITU-R BT.2408)
constexpr double kPeakLight = 1000;     // cd/m², what the files are mastered for, and HLG's display
constexpr double kKnee = 0.8;           // light up to this share of the white stays as it is
constexpr int kEncodeSteps = 1 << 14;

// Gives cd/m² for a signal of 0 to 1. The max keeps pow from a negative base near black, where p
// falls below c1; at e = 1 the quotient is 1 and the light 10000.
double PqToLight(double e) {
    constexpr double m1 = 2610.0 / 16384;
    constexpr double m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096;
    constexpr double c2 = 2413.0 / 4096 * 32;
    constexpr double c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(e, 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// Scene light, 0..1.
double HlgToScene(double e) {
    constexpr double a = 0.17883277;
    constexpr double b = 1 - 4 * a;
    const double c = 0.5 - a * std::log(4 * a);
    // The two branches meet at e = 0.5, where both give 1/12.
    return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

double SrgbCurve(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

using Matrix = std::array<double, 9>;

Matrix Times(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
            }
        }
    }
    return m;
}

Matrix Inverse(const Matrix& m) {
    // The determinant is expanded along the first row; the entries below are the cofactors,
    // transposed, over it.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
            (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
            (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
            (m[0] * m[4] - m[1] * m[3]) / det};
}

// Linear red, green, blue to XYZ, from the primaries' and the white's x and y.
Matrix ToXyz(const std::array<double, 8>& c) {
    // Each column is one primary's XYZ scaled to Y = 1: x/y, 1 and (1 - x - y)/y.
    const Matrix primaries{c[0] / c[1],
                           c[2] / c[3],
                           c[4] / c[5],
                           1,
                           1,
                           1,
                           (1 - c[0] - c[1]) / c[1],
                           (1 - c[2] - c[3]) / c[3],
                           (1 - c[4] - c[5]) / c[5]};
    const double white[3] = {c[6] / c[7], 1, (1 - c[6] - c[7]) / c[7]};
    // Solves for how much of each primary adds up to the white. With the columns scaled by it, red
    // = green = blue = 1 gives the white at Y = 1, so the middle row sums to 1 and can serve as
    // luminance weights.
    const Matrix inverse = Inverse(primaries);
    double scale[3] = {};
    for (int r = 0; r < 3; ++r) {
        scale[r] = inverse[r * 3] * white[0] + inverse[r * 3 + 1] * white[1] + inverse[r * 3 + 2] * white[2];
    }
    Matrix m = primaries;
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            m[r * 3 + k] *= scale[k];
        }
    }
    return m;
}

constexpr std::array<double, 8> kSrgbChromaticities{0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

// The roll-off above the knee: slope one at the knee, the white point to the screen's white.
float RolledOff(float y, float white) {
    if (y <= kKnee) {
        return y;
    }
    // t and w are the light and the white point counted from the knee in units of the room left.
    // At t = w the fraction comes to 1 and the result to 1. With white = 1000/203, about 4.93, a
    // light of 1 has t = 1 and comes out near 0.90; light beyond the white point passes 1 and is
    // left to the clamp in ToBgrRow.
    const float room = 1 - static_cast<float>(kKnee);
    const float t = (y - static_cast<float>(kKnee)) / room;
    const float w = (white - static_cast<float>(kKnee)) / room;
    return static_cast<float>(kKnee) + room * t * (1 + t / (w * w)) / (1 + t);
}

} // namespace

// The light and curve tables each have one entry more than their largest index, so that the top
// value itself can be looked up.
HdrToSdr::HdrToSdr(HdrCurve curve, const std::array<double, 8>& chromaticities, int maxValue)
    : curve_(curve), maxValue_(maxValue), light_(static_cast<std::size_t>(maxValue) + 1),
      whitePoint_(static_cast<float>(kPeakLight / kReferenceWhite)), encode_(kEncodeSteps + 1) {
    for (int v = 0; v <= maxValue; ++v) {
        const double e = static_cast<double>(v) / maxValue;
        // PQ is absolute, so it is divided by the reference white here and may reach about 49. HLG
        // stays scene light, because its gain depends on the whole pixel's luminance, unknown for
        // a single sample.
        light_[static_cast<std::size_t>(v)] =
            static_cast<float>(curve == HdrCurve::Pq ? PqToLight(e) / kReferenceWhite : HlgToScene(e));
    }
    const Matrix toXyz = ToXyz(chromaticities);
    // The right-hand matrix acts first: the file's colours to XYZ, then XYZ to sRGB.
    const Matrix convert = Times(Inverse(ToXyz(kSrgbChromaticities)), toXyz);
    for (std::size_t i = 0; i < 9; ++i) {
        toSrgb_[i] = static_cast<float>(convert[i]);
    }
    // The Y row of the matrix, in the file's own primaries, so it must be applied before the
    // conversion to sRGB.
    luminance_ = {static_cast<float>(toXyz[3]), static_cast<float>(toXyz[4]), static_cast<float>(toXyz[5])};
    for (int i = 0; i <= kEncodeSteps; ++i) {
        encode_[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::lround(255 * SrgbCurve(static_cast<double>(i) / kEncodeSteps)));
    }
}

void HdrToSdr::ToBgrRow(const std::uint8_t* samples, int channels, int width, std::uint8_t* bgr) const {
    // HLG's display light: the scene light times its luminance to the power 0.2, for a display of
    // kPeakLight (the system gamma 1.2 of ITU-R BT.2100), relative to the reference white.
    constexpr float kHlgGain = static_cast<float>(kPeakLight / kReferenceWhite);
    const auto encode = [this](float linear) {
        // The clamp keeps the index within the table: colours outside sRGB come out of the matrix
        // negative or above 1.
        return encode_[static_cast<std::size_t>(std::lround(std::clamp(linear, 0.0f, 1.0f) * kEncodeSteps))];
    };
    for (int x = 0; x < width; ++x, samples += channels * 2, bgr += 3) {
        std::uint16_t s[4] = {0, 0, 0, 0};
        // Copied rather than read through a pointer, as the bytes need not be aligned for 16-bit
        // words. s has room for four channels at most.
        std::memcpy(s, samples, static_cast<std::size_t>(channels) * 2);
        float rgb[3];
        for (int c = 0; c < 3; ++c) {
            // A sample above the stated maximum is read as the maximum, which keeps the index
            // inside the table.
            rgb[c] = light_[std::min<std::size_t>(s[c], static_cast<std::size_t>(maxValue_))];
        }
        float y = luminance_[0] * rgb[0] + luminance_[1] * rgb[1] + luminance_[2] * rgb[2];
        if (curve_ == HdrCurve::Hlg && y > 0) {
            const float gain = kHlgGain * std::pow(y, 0.2f);
            for (float& c : rgb) {
                c *= gain;
            }
            // Luminance is linear in the colours, so the same gain keeps y in step with rgb.
            y *= gain;
        }
        // One factor for all three colours keeps their ratios. Black takes 0, which avoids
        // dividing by zero.
        const float scale = y > 0 ? RolledOff(y, whitePoint_) / y : 0;
        float out[3];
        for (int r = 0; r < 3; ++r) {
            out[r] =
                scale * (toSrgb_[r * 3] * rgb[0] + toSrgb_[r * 3 + 1] * rgb[1] + toSrgb_[r * 3 + 2] * rgb[2]);
        }
        std::uint8_t encoded[3] = {encode(out[0]), encode(out[1]), encode(out[2])};
        if (channels == 4) {
            const int alpha = std::min<int>(s[3], maxValue_);
            for (std::uint8_t& e : encoded) {
                // Blended with white after the sRGB curve, on 8-bit values; half of maxValue_ is
                // added to round. With a maximum of 1023, a value of 100 at alpha 511 gives (51100
                // + 130560 + 511) / 1023 = 178.
                e = static_cast<std::uint8_t>((e * alpha + 255 * (maxValue_ - alpha) + maxValue_ / 2) /
                                              maxValue_);
            }
        }
        bgr[0] = encoded[2];
        bgr[1] = encoded[1];
        bgr[2] = encoded[0];
    }
}

} // namespace varnelio
