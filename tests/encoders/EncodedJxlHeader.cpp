/*
 * Walks a JPEG XL file with libjxl's event loop, collecting the orientation from the basic
 * information and the payload of the Exif box, and decodes no pixel.
 */
#include "tests/encoders/EncodedExif.h"

#include <cstring>
#include <jxl/decode.h>
#include <memory>

namespace varnelio::test {

JxlHeader ReadJxlHeader(const std::vector<std::uint8_t>& jxl) {
    const std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> owner(JxlDecoderCreate(nullptr),
                                                                   JxlDecoderDestroy);
    JxlDecoder* decoder = owner.get();
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_BOX);
    // Keeps the stored orientation, which the decoder would otherwise apply itself.
    JxlDecoderSetKeepOrientation(decoder, JXL_TRUE);
    JxlDecoderSetInput(decoder, jxl.data(), jxl.size());
    JxlDecoderCloseInput(decoder);
    JxlHeader header;
    std::vector<std::uint8_t> box;
    bool exif = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
        // The first event after the box's contents shows that the box is complete, so it is closed
        // before that event is handled.
        if (exif && status != JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            // Releasing returns the unused bytes: a box of 104 in the buffer of 1048576 leaves
            // 1048472. Its first 4 bytes are an offset, so 100 remain.
            box.resize(box.size() - JxlDecoderReleaseBoxBuffer(decoder));
            header.exif.assign(box.begin() + 4, box.end());
            exif = false;
        }
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            JxlDecoderGetBasicInfo(decoder, &info);
            header.orientation = info.orientation;
        } else if (status == JXL_DEC_BOX) {
            JxlBoxType type;
            JxlDecoderGetBoxType(decoder, type, JXL_TRUE);
            if (std::memcmp(type, "Exif", 4) == 0) {
                box.assign(1 << 20, 0);
                JxlDecoderSetBoxBuffer(decoder, box.data(), box.size());
                exif = true;
            }
        } else {
            return header;
        }
    }
}

} // namespace varnelio::test
