#include "formats/FormatLibraries.h"

#include "avif/AvifLibrary.h"
#include "formats/HeifLibrary.h"
#include "formats/PngLibrary.h"
#include "formats/TiffLibrary.h"
#include "formats/WebpDemuxLibrary.h"
#include "jxl/JxlLibrary.h"
#include "webp/WebpLibrary.h"

#include <exception>

namespace varnelio {

void OpenPhotoFormatLibraries() {
    // libheif opens its decoders' plugins (libde265, dav1d) when it starts.
    for (void (*open)() : {+[] { Libpng(); }, +[] { Libwebp(); }, +[] { Libwebpdemux(); }, +[] { Libtiff(); },
                           +[] { Libavif(); }, +[] { Libjxl(); }, +[] { Libheif().heif_init(nullptr); }}) {
        try {
            open();
        } catch (const std::exception&) {
            // Said again by the first photo that needs it.
        }
    }
}

} // namespace varnelio
