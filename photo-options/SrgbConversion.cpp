#include "photo-options/SrgbConversion.h"

#include "photo-options/LcmsLibrary.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace varnelio {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const noexcept { Liblcms2().cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const noexcept { Liblcms2().cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Blue, green, red read as one grey channel followed by two bytes left alone.
constexpr cmsUInt32Number kGreyOfBgr = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

struct CurveFreer {
    void operator()(cmsToneCurve* curve) const noexcept { Liblcms2().cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

constexpr ColourDescription kSrgb{ColourDescription::Curve::Srgb};

// sRGB's curve as LittleCMS parametrises it: Y = ((aX + b)^g) above d, cX below.
Curve ToneCurve(const ColourDescription& colours) {
    if (colours.curve == ColourDescription::Curve::Gamma) {
        return Curve(Liblcms2().cmsBuildGamma(nullptr, colours.gamma));
    }
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return Curve(Liblcms2().cmsBuildParametricToneCurve(nullptr, 4, srgb));
}

Profile ProfileOf(const ColourDescription& colours) {
    const auto& c = colours.chromaticities;
    const cmsCIExyY white{c[6], c[7], 1.0};
    const cmsCIExyYTRIPLE primaries{{c[0], c[1], 1.0}, {c[2], c[3], 1.0}, {c[4], c[5], 1.0}};
    const Curve curve = ToneCurve(colours);
    if (!curve) {
        return nullptr;
    }
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(Liblcms2().cmsCreateRGBProfile(&white, &primaries, curves));
}

// Closer than this to sRGB's primaries (in XYZ, as profiles store them in 16.16 fixed
// point) and curves (in linear light) is sRGB: the published sRGB profiles differ from one another
// by less, and a conversion between them moves no 8-bit sample.
constexpr double kSrgbColorantTolerance = 0.002;
constexpr double kSrgbCurveTolerance = 0.5 / 255;

// sRGB's primaries adapted to D50 by Bradford's transform, as profiles store them.
constexpr cmsCIEXYZ kSrgbColorants[3] = {
    {0.4360747, 0.2225045, 0.0139322}, {0.3850649, 0.7168786, 0.0971045}, {0.1430804, 0.0606169, 0.7141733}};
constexpr cmsTagSignature kColorantTags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                              cmsSigBlueColorantTag};
constexpr cmsTagSignature kCurveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

double SrgbToLinear(double x) {
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

bool SameColorant(cmsHPROFILE profile, cmsTagSignature tag, const cmsCIEXYZ& srgb) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(Liblcms2().cmsReadTag(profile, tag));
    return xyz != nullptr && std::abs(xyz->X - srgb.X) <= kSrgbColorantTolerance &&
           std::abs(xyz->Y - srgb.Y) <= kSrgbColorantTolerance &&
           std::abs(xyz->Z - srgb.Z) <= kSrgbColorantTolerance;
}

bool SameCurve(cmsHPROFILE profile, cmsTagSignature tag) {
    const auto* curve = static_cast<const cmsToneCurve*>(Liblcms2().cmsReadTag(profile, tag));
    if (curve == nullptr) {
        return false;
    }
    for (int level = 0; level <= 255; ++level) {
        const double x = level / 255.0;
        if (std::abs(Liblcms2().cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(x)) -
                     SrgbToLinear(x)) > kSrgbCurveTolerance) {
            return false;
        }
    }
    return true;
}

// An RGB profile made of sRGB's primaries and curves, whatever its maker called it. The white
// point tag plays no part in the conversion (older profiles give D65's, newer ones the D50 they
// are adapted to): the primaries are adapted to D50 already.
bool IsSrgbProfile(cmsHPROFILE profile) {
    if (Liblcms2().cmsGetColorSpace(profile) != cmsSigRgbData || !Liblcms2().cmsIsMatrixShaper(profile)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!SameColorant(profile, kColorantTags[i], kSrgbColorants[i])) {
            return false;
        }
    }
    for (const cmsTagSignature tag : kCurveTags) {
        if (!SameCurve(profile, tag)) {
            return false;
        }
    }
    return true;
}

bool IsSrgb(const ColourDescription& colours) {
    return colours.curve == kSrgb.curve && colours.chromaticities == kSrgb.chromaticities;
}

bool ConvertRows(TBitmap& picture, cmsHPROFILE source, cmsUInt32Number input) {
    const Profile srgb(Liblcms2().cmsCreate_sRGBProfile());
    if (!srgb) {
        return false;
    }
    const Transform transform(
        Liblcms2().cmsCreateTransform(source, input, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!transform) {
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* pixels = picture.ScanLine(y);
        Liblcms2().cmsDoTransform(transform.get(), pixels, row.data(),
                                  static_cast<cmsUInt32Number>(picture.Width()));
        std::copy(row.begin(), row.end(), pixels);
    }
    return true;
}

} // namespace

bool ConvertToSrgb(TBitmap& picture, std::span<const std::uint8_t> profile) {
    if (profile.empty() || picture.Width() == 0 || picture.Height() == 0) {
        return false;
    }
    const Profile source(
        Liblcms2().cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source) {
        return false;
    }
    if (IsSrgbProfile(source.get())) {
        return true;
    }
    cmsUInt32Number input = 0;
    switch (Liblcms2().cmsGetColorSpace(source.get())) {
    case cmsSigRgbData:
        input = TYPE_BGR_8;
        break;
    case cmsSigGrayData:
        input = kGreyOfBgr;
        break;
    default:
        return false;
    }
    return ConvertRows(picture, source.get(), input);
}

bool ConvertToSrgb(TBitmap& picture, const ColourDescription& colours) {
    if (!colours.Present() || picture.Width() == 0 || picture.Height() == 0) {
        return false;
    }
    if (IsSrgb(colours)) {
        return true;
    }
    const Profile source = ProfileOf(colours);
    return source && ConvertRows(picture, source.get(), TYPE_BGR_8);
}

bool ChangesColours(const PhotoMetadata& metadata) {
    // As ConvertToSrgb goes: a profile it can use decides, else the description by numbers.
    if (!metadata.iccProfile.empty()) {
        const std::span<const std::uint8_t> bytes = metadata.iccProfile;
        const Profile profile(
            Liblcms2().cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
        if (profile) {
            const cmsColorSpaceSignature space = Liblcms2().cmsGetColorSpace(profile.get());
            if (space == cmsSigRgbData || space == cmsSigGrayData) {
                return !IsSrgbProfile(profile.get());
            }
        }
    }
    return metadata.colours.Present() && !IsSrgb(metadata.colours);
}

} // namespace varnelio
