#include "encoders/EncoderLibraries.h"

#include "avif/AvifLibrary.h"
#include "encoders/WebpMuxLibrary.h"
#include "jxl/JxlLibrary.h"
#include "webp/WebpLibrary.h"

#include <exception>

namespace varnelio {

void OpenEncoderLibraries() {
    for (void (*open)() :
         {+[] { Libwebp(); }, +[] { Libwebpmux(); }, +[] { Libavif(); }, +[] { Libjxl(); }}) {
        try {
            open();
        } catch (const std::exception&) {
            // Said again by the first version that needs it.
        }
    }
}

} // namespace varnelio
