#include "cli/BuildLimits.h"

namespace varnelio {

// libheif, libavif and libjxl are not cross-built for Windows yet.
std::string_view BuildLimits() {
    return "Cette version pour Windows ne lit pas encore les photos HEIF, AVIF et JPEG XL (elles sont "
           "en échec, avec la raison), n'écrit pas encore l'AVIF ni le JPEG XL (--format avif, "
           "--format jxl) et n'a pas encore --target-quality.";
}

} // namespace varnelio
