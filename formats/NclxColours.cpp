#include "formats/NclxColours.h"

namespace varnelio {

namespace {

// Tone curves by their numbers in ITU-T H.273.
constexpr int kGamma22 = 4;
constexpr int kGamma28 = 5;
constexpr int kLinear = 8;
constexpr int kPq = 16;
constexpr int kHlg = 18;

} // namespace

NclxColours ColoursOfNclx(int transfer, const std::optional<std::array<double, 8>>& primaries, int bits) {
    NclxColours result;
    const std::array<double, 8> chromaticities = primaries ? *primaries : ColourDescription{}.chromaticities;
    if (bits > 8 && (transfer == kPq || transfer == kHlg)) {
        result.hdr.emplace(transfer == kPq ? HdrCurve::Pq : HdrCurve::Hlg, chromaticities, (1 << bits) - 1);
        result.colours.curve = ColourDescription::Curve::Srgb;
        return result;
    }
    switch (transfer) {
    case kGamma22:
        result.colours.curve = ColourDescription::Curve::Gamma;
        result.colours.gamma = 2.2;
        break;
    case kGamma28:
        result.colours.curve = ColourDescription::Curve::Gamma;
        result.colours.gamma = 2.8;
        break;
    case kLinear:
        result.colours.curve = ColourDescription::Curve::Gamma;
        result.colours.gamma = 1.0;
        break;
    default:
        // sRGB's own curve, and BT.709's and its kin, which screens show with much the same curve.
        result.colours.curve = ColourDescription::Curve::Srgb;
        break;
    }
    result.colours.chromaticities = chromaticities;
    return result;
}

} // namespace varnelio
