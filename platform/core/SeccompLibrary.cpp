/*
 * Creates the library object on first use; later calls share that one.
 */
#include "platform/core/SeccompLibrary.h"

namespace varnelio {

SeccompLibrary::SeccompLibrary() : library(VARNELIO_LIBSECCOMP) {}

const SeccompLibrary& Libseccomp() {
    static const SeccompLibrary libseccomp;
    return libseccomp;
}

} // namespace varnelio
