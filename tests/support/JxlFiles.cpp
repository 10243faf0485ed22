/*
 * Encodes a fixture's samples into a JPEG XL file in memory with libjxl. The settings go in the
 * order the encoder expects: basic info, colours, metadata boxes, frame settings, frames, end of
 * input, and only then is the output drawn. A refused step becomes an exception that names it.
 */
#include "tests/support/JxlFiles.h"

#include <jxl/encode.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace varnelio::test {

namespace {

void Check(JxlEncoderStatus status, const char* what) {
    if (status != JXL_ENC_SUCCESS) {
        throw std::runtime_error(std::string("libjxl refused the fixture's ") + what);
    }
}

} // namespace

// Copies the words in the machine's byte order, which matches the JXL_NATIVE_ENDIAN that MakeJxl
// declares for its samples.
std::vector<std::uint8_t> Words(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> MakeJxl(const JxlFixture& f) {
    // Check can throw at many points below; the owner destroys the encoder then too, along with
    // the frame settings that belong to it.
    const std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> owner(JxlEncoderCreate(nullptr),
                                                                   JxlEncoderDestroy);
    JxlEncoder* encoder = owner.get();
    const bool alpha = f.channels == 2 || f.channels == 4;
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(f.width);
    info.ysize = static_cast<std::uint32_t>(f.height);
    info.bits_per_sample = static_cast<std::uint32_t>(f.bits);
    info.num_color_channels = f.channels <= 2 ? 1 : 3;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? static_cast<std::uint32_t>(f.bits) : 0;
    // Lossless coding needs the original colour space kept; otherwise libjxl converts the samples
    // to its own XYB.
    info.uses_original_profile = f.lossless ? JXL_TRUE : JXL_FALSE;
    info.orientation = static_cast<JxlOrientation>(f.orientation);
    if (f.frames > 1) {
        info.have_animation = JXL_TRUE;
        // Ten ticks a second, so the duration of 1 set below shows each frame for a tenth of a
        // second.
        info.animation.tps_numerator = 10;
        info.animation.tps_denominator = 1;
    }
    Check(JxlEncoderSetBasicInfo(encoder, &info), "basic info");
    if (!f.iccProfile.empty()) {
        Check(JxlEncoderSetICCProfile(encoder, f.iccProfile.data(), f.iccProfile.size()), "profile");
    } else {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, f.channels <= 2 ? JXL_TRUE : JXL_FALSE);
        Check(JxlEncoderSetColorEncoding(encoder, &srgb), "colours");
    }
    if (!f.exif.empty()) {
        Check(JxlEncoderUseBoxes(encoder), "boxes");
        // The Exif box starts with a four-byte offset to the TIFF header, zero here as the header
        // follows at once. The six bytes "Exif\0\0" are left out, so a non-empty exif must have at
        // least those.
        std::vector<std::uint8_t> box(4, 0);
        box.insert(box.end(), f.exif.begin() + 6, f.exif.end());
        Check(JxlEncoderAddBox(encoder, "Exif", box.data(), box.size(),
                               f.compressedBoxes ? JXL_TRUE : JXL_FALSE),
              "Exif box");
        JxlEncoderCloseBoxes(encoder);
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (f.lossless) {
        Check(JxlEncoderSetFrameLossless(settings, JXL_TRUE), "lossless");
    } else {
        Check(JxlEncoderSetFrameDistance(settings, 1.0f), "distance");
    }
    const JxlPixelFormat format{static_cast<std::uint32_t>(f.channels),
                                f.bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (int frame = 0; frame < f.frames; ++frame) {
        std::vector<std::uint8_t> samples = f.samples;
        // The first frame keeps its samples. Later ones wrap at 256: 200 becomes 44 in the second
        // frame. With 16-bit samples the addition still works on single bytes.
        for (std::uint8_t& s : samples) {
            s = static_cast<std::uint8_t>(s + 100 * frame);
        }
        if (f.frames > 1) {
            JxlFrameHeader header;
            JxlEncoderInitFrameHeader(&header);
            header.duration = 1;
            Check(JxlEncoderSetFrameHeader(settings, &header), "frame header");
        }
        Check(JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()), "frame");
    }
    // Tells the encoder that no frame follows, without which it cannot finish the last one.
    JxlEncoderCloseInput(encoder);
    std::vector<std::uint8_t> bytes(1 << 16);
    std::uint8_t* next = bytes.data();
    std::size_t room = bytes.size();
    JxlEncoderStatus status;
    while ((status = JxlEncoderProcessOutput(encoder, &next, &room)) == JXL_ENC_NEED_MORE_OUTPUT) {
        const std::size_t written = static_cast<std::size_t>(next - bytes.data());
        // Doubling may move the storage, so the write position is kept as an offset and next is
        // rebuilt from it.
        bytes.resize(bytes.size() * 2);
        next = bytes.data() + written;
        room = bytes.size() - written;
    }
    Check(status, "output");
    // Cuts off the unused end of the buffer.
    bytes.resize(static_cast<std::size_t>(next - bytes.data()));
    return bytes;
}

} // namespace varnelio::test
