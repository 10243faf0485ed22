/*
 * Opens the library through a function-local static, so threads racing to the first call open it
 * once, and an opening that throws is tried again at the next call.
 */
#include "avif/AvifLibrary.h"

namespace varnelio {

AvifLibrary::AvifLibrary() : library(VARNELIO_LIBAVIF) {}

const AvifLibrary& Libavif() {
    static const AvifLibrary libavif;
    return libavif;
}

} // namespace varnelio
