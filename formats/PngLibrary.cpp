/*
 * Builds the one shared libpng table; a constructor that throws runs again at the next call.
 */
#include "formats/PngLibrary.h"

namespace varnelio {

PngLibrary::PngLibrary() : library(VARNELIO_LIBPNG) {}

const PngLibrary& Libpng() {
    static const PngLibrary libpng;
    return libpng;
}

} // namespace varnelio
