/*
 * Keeps one shared LittleCMS; a failed opening is tried again next call.
 */
#include "photo-options/LcmsLibrary.h"

namespace varnelio {

LcmsLibrary::LcmsLibrary() : library(VARNELIO_LIBLCMS2) {}

const LcmsLibrary& Liblcms2() {
    static const LcmsLibrary liblcms2;
    return liblcms2;
}

} // namespace varnelio
