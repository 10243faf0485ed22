/*
 * Loads the library in a function-local static; if that throws, the next call tries again.
 */
#include "formats/WebpDemuxLibrary.h"

namespace varnelio {

WebpDemuxLibrary::WebpDemuxLibrary() : library(VARNELIO_LIBWEBPDEMUX) {}

const WebpDemuxLibrary& Libwebpdemux() {
    static const WebpDemuxLibrary libwebpdemux;
    return libwebpdemux;
}

} // namespace varnelio
