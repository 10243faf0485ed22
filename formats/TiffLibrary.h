#pragma once
// libtiff and the compression libraries it links, opened once by the first TIFF photo read, never
// at start-up, with the functions the TIFF reader calls.
//
//   TIFF* tiff = Libtiff().TIFFClientOpenExt(...);   // Exception when it cannot be opened

#include "platform/core/LoadedLibrary.h"

#include <tiffio.h>

namespace varnelio {

struct TiffLibrary {
    TiffLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, TIFFClientOpenExt)
    VARNELIO_LOADED_FUNCTION(library, TIFFClose)
    VARNELIO_LOADED_FUNCTION(library, TIFFComputeStrip)
    VARNELIO_LOADED_FUNCTION(library, TIFFComputeTile)
    VARNELIO_LOADED_FUNCTION(library, TIFFGetField)
    VARNELIO_LOADED_FUNCTION(library, TIFFGetFieldDefaulted)
    VARNELIO_LOADED_FUNCTION(library, TIFFIsCODECConfigured)
    VARNELIO_LOADED_FUNCTION(library, TIFFIsTiled)
    VARNELIO_LOADED_FUNCTION(library, TIFFOpenOptionsAlloc)
    VARNELIO_LOADED_FUNCTION(library, TIFFOpenOptionsFree)
    VARNELIO_LOADED_FUNCTION(library, TIFFOpenOptionsSetErrorHandlerExtR)
    VARNELIO_LOADED_FUNCTION(library, TIFFOpenOptionsSetMaxSingleMemAlloc)
    VARNELIO_LOADED_FUNCTION(library, TIFFOpenOptionsSetWarningHandlerExtR)
    VARNELIO_LOADED_FUNCTION(library, TIFFRGBAImageBegin)
    VARNELIO_LOADED_FUNCTION(library, TIFFRGBAImageEnd)
    VARNELIO_LOADED_FUNCTION(library, TIFFRGBAImageGet)
    VARNELIO_LOADED_FUNCTION(library, TIFFRGBAImageOK)
    VARNELIO_LOADED_FUNCTION(library, TIFFReadEncodedStrip)
    VARNELIO_LOADED_FUNCTION(library, TIFFReadEncodedTile)
    VARNELIO_LOADED_FUNCTION(library, TIFFStripSize64)
    VARNELIO_LOADED_FUNCTION(library, TIFFTileSize64)
};

const TiffLibrary& Libtiff();

} // namespace varnelio
