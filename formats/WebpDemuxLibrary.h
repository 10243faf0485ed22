#pragma once
// libwebpdemux, libwebp's container library for reading, opened once by the first WebP photo
// read, never at start-up, with the functions the WebP reader calls (libwebp itself is webp/'s).
//
//   Libwebpdemux().WebPDemuxGetChunk(demuxer, "EXIF", 1, &chunk);   // Exception when it cannot be opened
//
// The headers' inline WebPDemux and WebPAnimDecoder* functions call the *Internal ones with the
// headers' ABI version; callers call them the same way.

#include "platform/core/LoadedLibrary.h"

#include <webp/demux.h>

namespace varnelio {

struct WebpDemuxLibrary {
    WebpDemuxLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, WebPAnimDecoderDelete)
    VARNELIO_LOADED_FUNCTION(library, WebPAnimDecoderGetNext)
    VARNELIO_LOADED_FUNCTION(library, WebPAnimDecoderNewInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPAnimDecoderOptionsInitInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPDemuxDelete)
    VARNELIO_LOADED_FUNCTION(library, WebPDemuxGetChunk)
    VARNELIO_LOADED_FUNCTION(library, WebPDemuxInternal)
    VARNELIO_LOADED_FUNCTION(library, WebPDemuxReleaseChunkIterator)
};

const WebpDemuxLibrary& Libwebpdemux();

} // namespace varnelio
