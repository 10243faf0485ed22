#pragma once
// LittleCMS, opened once by the first photo converted to sRGB, never at start-up, with the
// functions the conversion calls.
//
//   cmsHPROFILE srgb = Liblcms2().cmsCreate_sRGBProfile();   // Exception when it cannot be opened

#include "platform/core/LoadedLibrary.h"

#include <lcms2.h>

namespace varnelio {

struct LcmsLibrary {
    LcmsLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, cmsBuildGamma)
    VARNELIO_LOADED_FUNCTION(library, cmsBuildParametricToneCurve)
    VARNELIO_LOADED_FUNCTION(library, cmsCloseProfile)
    VARNELIO_LOADED_FUNCTION(library, cmsCreateRGBProfile)
    VARNELIO_LOADED_FUNCTION(library, cmsCreateTransform)
    VARNELIO_LOADED_FUNCTION(library, cmsCreate_sRGBProfile)
    VARNELIO_LOADED_FUNCTION(library, cmsDeleteTransform)
    VARNELIO_LOADED_FUNCTION(library, cmsDoTransform)
    VARNELIO_LOADED_FUNCTION(library, cmsEvalToneCurveFloat)
    VARNELIO_LOADED_FUNCTION(library, cmsFreeToneCurve)
    VARNELIO_LOADED_FUNCTION(library, cmsGetColorSpace)
    VARNELIO_LOADED_FUNCTION(library, cmsIsMatrixShaper)
    VARNELIO_LOADED_FUNCTION(library, cmsOpenProfileFromMem)
    VARNELIO_LOADED_FUNCTION(library, cmsReadTag)
};

const LcmsLibrary& Liblcms2();

} // namespace varnelio
