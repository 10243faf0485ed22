// A photo's camera data and colour profile, as the photo options read them: the first byte picks
// which, the rest is the block. Camera data is read, stripped for a web version and written, and
// its date read as a name template reads it; a profile converts a small picture.

#include "photo-options/CameraData.h"
#include "photo-options/SrgbConversion.h"
#include "pipeline/ExifDate.h"
#include "platform/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnelio;
    if (size < 1) {
        return 0;
    }
    const std::span<const std::uint8_t> block(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        DateTakenOf(block);
        try {
            CameraData camera(block);
            const int orientation = camera.Orientation();
            camera.ForWebVersion({orientation != 1, true, 600, 450});
        } catch (const Exception&) {
        }
    } else {
        TBitmap picture;
        picture.SetSize(7, 3);
        ConvertToSrgb(picture, block);
    }
    return 0;
}
