#pragma once
// libwebp, opened once for the batch's WebP reader (formats/) and writer (encoders/) by the first
// WebP photo read or version written or read back, never at start-up, with the functions both call.
// Its container libraries (demux for reading, mux for writing) stay with their one user.
//
//   Libwebp().WebPGetInfo(bytes, size, &width, &height);   // Exception when it cannot be opened
//
// The headers' inline WebPGetFeatures, WebPInitDecoderConfig, WebPConfigInit and WebPPictureInit
// call the *Internal functions with the headers' ABI version; callers call them the same way.

#include "platform/core/LoadedLibrary.h"

#include <webp/decode.h>
#include <webp/encode.h>

namespace varnelio {

struct WebpLibrary {
    WebpLibrary();

    LoadedLibrary library;
    // Reading.
    VARNELIO_LOADED_FUNCTION(library, WebPDecode)
    VARNELIO_LOADED_FUNCTION(library, WebPDecodeBGRInto)
    VARNELIO_LOADED_FUNCTION(library, WebPGetFeaturesInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPGetInfo)
    VARNELIO_LOADED_FUNCTION(library, WebPInitDecoderConfigInternal)
    // Writing.
    VARNELIO_LOADED_FUNCTION(library, WebPConfigInitInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPEncode)
    VARNELIO_LOADED_FUNCTION(library, WebPFree)
    VARNELIO_LOADED_FUNCTION(library, WebPMemoryWrite)
    VARNELIO_LOADED_FUNCTION(library, WebPMemoryWriterClear)
    VARNELIO_LOADED_FUNCTION(library, WebPMemoryWriterInit)
    VARNELIO_LOADED_FUNCTION(library, WebPPictureFree)
    VARNELIO_LOADED_FUNCTION(library, WebPPictureImportBGR)
    VARNELIO_LOADED_FUNCTION(library, WebPPictureInitInternal)
};

const WebpLibrary& Libwebp();

} // namespace varnelio
