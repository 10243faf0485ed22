/*
 * Opens libheif once, at the first call, and shares it.
 */
#include "formats/HeifLibrary.h"

namespace varnelio {

HeifLibrary::HeifLibrary() : library(VARNELIO_LIBHEIF) {}

const HeifLibrary& Libheif() {
    static const HeifLibrary libheif;
    return libheif;
}

} // namespace varnelio
