/*
 * Constructs the one shared libwebpmux object, thread-safely, at the first call.
 */
#include "encoders/WebpMuxLibrary.h"

namespace varnelio {

WebpMuxLibrary::WebpMuxLibrary() : library(VARNELIO_LIBWEBPMUX) {}

const WebpMuxLibrary& Libwebpmux() {
    static const WebpMuxLibrary libwebpmux;
    return libwebpmux;
}

} // namespace varnelio
