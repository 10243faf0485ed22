#include "SrgbConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace varnelio {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const noexcept { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// Blue, green, red read as one grey channel followed by two bytes left alone.
constexpr cmsUInt32Number kGreyOfBgr = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);

} // namespace

bool ConvertToSrgb(TBitmap& picture, std::span<const std::uint8_t> profile) {
    if (profile.empty() || picture.Width() == 0 || picture.Height() == 0) {
        return false;
    }
    const Profile source(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source) {
        return false;
    }
    cmsUInt32Number input = 0;
    switch (cmsGetColorSpace(source.get())) {
    case cmsSigRgbData:
        input = TYPE_BGR_8;
        break;
    case cmsSigGrayData:
        input = kGreyOfBgr;
        break;
    default:
        return false;
    }
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) {
        return false;
    }
    const Transform transform(
        cmsCreateTransform(source.get(), input, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!transform) {
        return false;
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* pixels = picture.ScanLine(y);
        cmsDoTransform(transform.get(), pixels, row.data(), static_cast<cmsUInt32Number>(picture.Width()));
        std::copy(row.begin(), row.end(), pixels);
    }
    return true;
}

} // namespace varnelio
