#include "photo-options/PhotoOptionsLibraries.h"

#include "exif/ExifLibrary.h"
#include "photo-options/LcmsLibrary.h"

#include <exception>

namespace varnelio {

void OpenPhotoOptionsLibraries() {
    for (void (*open)() : {+[] { Liblcms2(); }, +[] { Libexif(); }}) {
        try {
            open();
        } catch (const std::exception&) {
            // Said again by the first photo that needs it.
        }
    }
}

} // namespace varnelio
