/*
 * The first call of Libwebp() builds the one shared instance.
 */
#include "webp/WebpLibrary.h"

namespace varnelio {

WebpLibrary::WebpLibrary() : library(VARNELIO_LIBWEBP) {}

const WebpLibrary& Libwebp() {
    // If construction throws, the next call tries again.
    static const WebpLibrary libwebp;
    return libwebp;
}

} // namespace varnelio
