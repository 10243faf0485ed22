/*
 * Opens libtiff on the first Libtiff() call; later calls share it.
 */
#include "formats/TiffLibrary.h"

namespace varnelio {

TiffLibrary::TiffLibrary() : library(VARNELIO_LIBTIFF) {}

const TiffLibrary& Libtiff() {
    static const TiffLibrary libtiff;
    return libtiff;
}

} // namespace varnelio
