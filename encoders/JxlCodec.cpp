/*
 * Turns a bitmap into a JPEG XL stream and back through libjxl. EncodeJxl repacks the pixels as
 * RGB, gives an encoder the picture's description, colours, Exif box and frame settings, adds the
 * one frame, closes the input and lets Output collect the bytes. DecodeJxl follows the decoder's
 * events until the picture is complete, then swaps the channels back into a bitmap. A failed
 * status becomes an exception naming the call, and the unique_ptr releases the encoder or decoder
 * on that path too.
 */
#include "encoders/JxlCodec.h"

#include "encoders/ExifOrientation.h"
#include "jxl/JxlLibrary.h"
#include "pipeline/TrueColourView.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace varnelio {

namespace {

struct EncoderDestroy {
    void operator()(JxlEncoder* encoder) const { Libjxl().JxlEncoderDestroy(encoder); }
};
struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const { Libjxl().JxlDecoderDestroy(decoder); }
};

// libjxl says no more than that a call failed: the call is its reason.
void RequireEncoded(bool done, const char* call) {
    if (!done) {
        throw EEncodingError("JPEG XL", call);
    }
}

void RequireEncoder(JxlEncoderStatus status, const char* call) {
    RequireEncoded(status == JXL_ENC_SUCCESS, call);
}

void RequireDecoded(bool done, const char* call) {
    if (!done) {
        throw EDamagedPicture("JPEG XL", call);
    }
}

// Three 8-bit channels with a row alignment of 0: rows follow each other without padding, as RgbOf
// writes them and DecodeJxl reads them back. The byte order has no effect on 8-bit samples.
constexpr JxlPixelFormat kRgb{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

std::vector<std::uint8_t> RgbOf(const TBitmap& picture) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
    std::uint8_t* out = rgb.data();
    for (int y = 0; y < picture.Height(); ++y) {
        // The bitmap is addressed row by row, so its row spacing does not matter, while out runs
        // on without gaps. The copy swaps blue and red.
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, out += 3, row += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
    }
    return rgb;
}

// The Exif box holds the offset of the TIFF header within it (none here), then the structure.
std::vector<std::uint8_t> ExifBox(std::span<const std::uint8_t> exif) {
    constexpr std::size_t kExifHeader = 6; // "Exif\0\0"
    std::vector<std::uint8_t> box(4, 0);
    // The block must hold at least the 6 prefix bytes, or this start would lie past its end;
    // EncodeJxl checks that before calling.
    box.insert(box.end(), exif.begin() + kExifHeader, exif.end());
    return box;
}

// Starts with 64 KiB and doubles whenever libjxl asks for more room: a 200 KiB stream ends in a
// 256 KiB buffer, which is then cut to the bytes written.
std::vector<std::uint8_t> Output(JxlEncoder* encoder) {
    std::vector<std::uint8_t> bytes(64 << 10);
    std::uint8_t* next = bytes.data();
    std::size_t room = bytes.size();
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while ((status = Libjxl().JxlEncoderProcessOutput(encoder, &next, &room)) == JXL_ENC_NEED_MORE_OUTPUT) {
        const std::size_t written = static_cast<std::size_t>(next - bytes.data());
        bytes.resize(bytes.size() * 2);
        // The resize may move the buffer, so the write position is rebuilt from the count taken
        // before it.
        next = bytes.data() + written;
        room = bytes.size() - written;
    }
    RequireEncoder(status, "JxlEncoderProcessOutput");
    bytes.resize(static_cast<std::size_t>(next - bytes.data()));
    return bytes;
}

} // namespace

// Quality 90 gives 0.1 + 10 x 0.09 = 1.0, quality 5 gives 6.4 + 2.5^5 / 6.25 = 22.025, and quality
// 4 would give about 25.2 and is capped. Quality 100 still gives 0.1, not 0: lossless is asked for
// through the options, not through the quality.
double JxlDistance(int quality) {
    if (quality >= 100) {
        return 0.1;
    }
    if (quality >= 30) {
        return 0.1 + (100 - quality) * 0.09;
    }
    // libjxl takes no distance beyond 25.
    return std::min(25.0, 6.4 + std::pow(2.5, (30 - quality) / 5.0) / 6.25);
}

std::vector<std::uint8_t> EncodeJxl(const TBitmap& picture, int quality, const EncodeOptions& options) {
    if (picture.Width() == 0 || picture.Height() == 0) {
        throw EInvalidGraphic::EmptyPicture();
    }
    TBitmap converted;
    const std::vector<std::uint8_t> rgb = RgbOf(TrueColourView(picture, converted));
    const std::unique_ptr<JxlEncoder, EncoderDestroy> encoder(Libjxl().JxlEncoderCreate(nullptr));
    if (encoder == nullptr) {
        throw EOutOfMemory();
    }
    // libjxl shares a frame out by groups of 256 x 256 pixels: more threads than groups only cost
    // their start.
    const int groups = ((picture.Width() + 255) / 256) * ((picture.Height() + 255) / 256);
    // A 600 x 400 picture has 3 x 2 = 6 groups, so it gets 6 threads at most. The object must
    // outlive the Output call, because the encoder works on these threads there.
    const JxlThreads threads(std::min(options.threads, groups));
    // Without a runner libjxl does its work on the calling thread.
    if (threads.Runner() != nullptr) {
        RequireEncoder(Libjxl().JxlEncoderSetParallelRunner(encoder.get(), Libjxl().JxlThreadParallelRunner,
                                                            threads.Runner()),
                       "JxlEncoderSetParallelRunner");
    }
    JxlBasicInfo info;
    Libjxl().JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(picture.Width());
    info.ysize = static_cast<std::uint32_t>(picture.Height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless keeps the samples as they are; lossy works in its own perceptual space.
    info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
    // Viewers turn a JPEG XL picture by its own header and ignore the camera data's tag: the turn
    // the tag asks for goes there, so that the picture shows as a JPEG with this camera data shows.
    info.orientation = static_cast<JxlOrientation>(ExifOrientation(options.exif));
    // libjxl wants the basic info before the colour encoding, so these two steps cannot be
    // swapped.
    RequireEncoder(Libjxl().JxlEncoderSetBasicInfo(encoder.get(), &info), "JxlEncoderSetBasicInfo");
    JxlColorEncoding srgb;
    Libjxl().JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    RequireEncoder(Libjxl().JxlEncoderSetColorEncoding(encoder.get(), &srgb), "JxlEncoderSetColorEncoding");
    constexpr std::size_t kExifHeader = 6;
    if (options.exif.size() > kExifHeader) {
        // Boxes have to be enabled before the first one is added.
        RequireEncoder(Libjxl().JxlEncoderUseBoxes(encoder.get()), "JxlEncoderUseBoxes");
        const std::vector<std::uint8_t> box = ExifBox(options.exif);
        RequireEncoder(Libjxl().JxlEncoderAddBox(encoder.get(), "Exif", box.data(), box.size(), JXL_FALSE),
                       "JxlEncoderAddBox");
    }
    // The encoder owns these settings and frees them with itself, hence the plain pointer.
    JxlEncoderFrameSettings* settings = Libjxl().JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    RequireEncoded(settings != nullptr, "JxlEncoderFrameSettingsCreate");
    RequireEncoder(
        Libjxl().JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kJxlEffort),
        "JxlEncoderFrameSettingsSetOption");
    if (options.lossless) {
        RequireEncoder(Libjxl().JxlEncoderSetFrameLossless(settings, JXL_TRUE), "JxlEncoderSetFrameLossless");
    } else {
        RequireEncoder(
            Libjxl().JxlEncoderSetFrameDistance(settings, static_cast<float>(JxlDistance(quality))),
            "JxlEncoderSetFrameDistance");
    }
    RequireEncoder(Libjxl().JxlEncoderAddImageFrame(settings, &kRgb, rgb.data(), rgb.size()),
                   "JxlEncoderAddImageFrame");
    // Has to stand between the last frame and Output: until the input is closed, libjxl cannot
    // tell that the frame is the last and finish the stream.
    Libjxl().JxlEncoderCloseInput(encoder.get());
    return Output(encoder.get());
}

void OpenJxlCodecLibraries() {
    Libjxl();
}

TBitmap DecodeJxl(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(Libjxl().JxlDecoderCreate(nullptr));
    if (decoder == nullptr) {
        throw EOutOfMemory();
    }
    JxlDecoder* d = decoder.get();
    RequireDecoded(Libjxl().JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) ==
                       JXL_DEC_SUCCESS,
                   "JxlDecoderSubscribeEvents");
    // Otherwise libjxl would turn the pixels by the header's orientation, and a quarter turn would
    // swap width and height against the picture that was encoded.
    Libjxl().JxlDecoderSetKeepOrientation(d, JXL_TRUE);
    RequireDecoded(Libjxl().JxlDecoderSetInput(d, bytes.data(), bytes.size()) == JXL_DEC_SUCCESS,
                   "JxlDecoderSetInput");
    Libjxl().JxlDecoderCloseInput(d);
    TBitmap picture;
    std::vector<std::uint8_t> rgb;
    // The usual path is basic info, which sizes the bitmap, then the request for a buffer, which
    // sizes rgb, then the full image. Any other status counts as damage, including a request for
    // more input, since the input is already closed. Leaving at the first full image means later
    // frames of an animation are not read.
    for (;;) {
        const JxlDecoderStatus status = Libjxl().JxlDecoderProcessInput(d);
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            RequireDecoded(Libjxl().JxlDecoderGetBasicInfo(d, &info) == JXL_DEC_SUCCESS,
                           "JxlDecoderGetBasicInfo");
            picture.SetPixelFormat(TPixelFormat::pf24bit);
            picture.SetSize(static_cast<int>(info.xsize), static_cast<int>(info.ysize));
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            RequireDecoded(Libjxl().JxlDecoderImageOutBufferSize(d, &kRgb, &size) == JXL_DEC_SUCCESS,
                           "JxlDecoderImageOutBufferSize");
            // libjxl keeps the pointer set below and writes through it during later calls, so rgb
            // must not be resized again before the image is complete.
            rgb.resize(size);
            RequireDecoded(Libjxl().JxlDecoderSetImageOutBuffer(d, &kRgb, rgb.data(), rgb.size()) ==
                               JXL_DEC_SUCCESS,
                           "JxlDecoderSetImageOutBuffer");
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break;
        } else {
            RequireDecoded(false, "JxlDecoderProcessInput");
        }
    }
    // Keeps the copy below within rgb, whatever size the decoder asked for.
    RequireDecoded(rgb.size() >= static_cast<std::size_t>(picture.Width()) * picture.Height() * 3,
                   "JxlDecoderImageOutBufferSize");
    const std::uint8_t* in = rgb.data();
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
    return picture;
}

// For 4000 x 3000 pixels this gives 110 x 12,000,000 + 16,777,216 = 1,336,777,216 bytes. The width
// is widened before the product so that large pictures do not overflow an int. Quality and options
// do not change the figure.
std::int64_t JxlEncoderBytes(TSize picture, int, const EncodeOptions&) {
    const std::int64_t pixels = static_cast<std::int64_t>(picture.Width) * picture.Height;
    constexpr std::int64_t kMegabyte = 1 << 20;
    // Measured peaks, with room: the picture as RGB, libjxl's float planes and its analysis, the
    // stream.
    return 110 * pixels + 16 * kMegabyte;
}

} // namespace varnelio
