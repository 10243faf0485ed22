#pragma once
// libwebpmux, libwebp's container library for writing, opened once by the first WebP version
// written with camera data, never at start-up, with the functions the WebP writer calls (libwebp
// itself is webp/'s).
//
//   Libwebpmux().WebPMuxSetChunk(mux, "EXIF", &exif, 0);   // Exception when it cannot be opened
//
// The header's inline WebPMuxCreate calls WebPMuxCreateInternal with the header's ABI version;
// callers call it the same way.

#include "platform/core/LoadedLibrary.h"

#include <webp/mux.h>

namespace varnelio {

struct WebpMuxLibrary {
    WebpMuxLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, WebPMuxAssemble)
    VARNELIO_LOADED_FUNCTION(library, WebPMuxCreateInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPMuxDelete)
    VARNELIO_LOADED_FUNCTION(library, WebPMuxSetChunk)
};

const WebpMuxLibrary& Libwebpmux();

} // namespace varnelio
