/*
 * Constructs the one shared libexif object at the first call.
 */
#include "exif/ExifLibrary.h"

namespace varnelio {

ExifLibrary::ExifLibrary() : library(VARNELIO_LIBEXIF) {}

const ExifLibrary& Libexif() {
    static const ExifLibrary libexif;
    return libexif;
}

} // namespace varnelio
