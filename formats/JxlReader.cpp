#include "formats/JxlReader.h"

#include "formats/ExifBlock.h"
#include "formats/FormatErrors.h"
#include "formats/SampleRows.h"
#include "jxl/JxlLibrary.h"
#include "platform/core/FileStreams.h"
#include "platform/core/PictureMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace varnelio {

namespace {

// The first bytes read for the headers alone; files whose headers go further are read whole.
constexpr std::size_t kHeadBytes = 64 << 10;

// libjxl's own planes while it decodes a frame (measured: floats for three channels and its
// groups' buffers, the modular decoder's 32-bit channels), with room.
constexpr std::int64_t kLibraryBytesPerPixel = 40;
constexpr std::int64_t kLibraryBytes = 16 << 20;

struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const noexcept { Libjxl().JxlDecoderDestroy(decoder); }
};

// libjxl's allocations, through malloc, marked when one fails: its errors do not tell an
// allocation that failed from damaged data.
struct TrackedMemory {
    static void* Allocate(void* opaque, std::size_t size) {
        void* block = std::malloc(size);
        if (block == nullptr) {
            static_cast<TrackedMemory*>(opaque)->failed = true;
        }
        return block;
    }
    static void Free(void*, void* block) { std::free(block); }

    JxlMemoryManager manager{this, Allocate, Free};
    bool failed = false;
};

class Decoder {
public:
    Decoder() : memory_(std::make_unique<TrackedMemory>()) {
        decoder_.reset(Libjxl().JxlDecoderCreate(&memory_->manager));
        if (decoder_ == nullptr) {
            throw EOutOfMemory();
        }
    }
    JxlDecoder* get() const { return decoder_.get(); }

    [[noreturn]] void Refuse(JxlDecoderStatus status) const {
        if (memory_->failed) {
            throw EOutOfMemory();
        }
        if (status == JXL_DEC_NEED_MORE_INPUT) {
            throw ETruncatedPicture("JPEG XL");
        }
        throw EDamagedPicture("JPEG XL", "JxlDecoderStatus " + std::to_string(static_cast<int>(status)));
    }

private:
    std::unique_ptr<TrackedMemory> memory_; // outlives the decoder
    std::unique_ptr<JxlDecoder, DecoderDestroy> decoder_;
};

Decoder DecoderOf(std::span<const std::uint8_t> bytes, int events, bool complete) {
    Decoder decoder;
    if (Libjxl().JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
        Libjxl().JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
        decoder.Refuse(JXL_DEC_ERROR);
    }
    if (complete) {
        Libjxl().JxlDecoderCloseInput(decoder.get());
    }
    return decoder;
}

// The header's size, upright (libjxl turns the picture by default), from the file's first bytes;
// nullopt when they do not reach it.
std::optional<JxlBasicInfo> BasicInfo(std::span<const std::uint8_t> bytes, bool complete) {
    const Decoder decoder = DecoderOf(bytes, JXL_DEC_BASIC_INFO, false);
    const JxlDecoderStatus status = Libjxl().JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_NEED_MORE_INPUT && !complete) {
        return std::nullopt;
    }
    JxlBasicInfo info{};
    if (status != JXL_DEC_BASIC_INFO ||
        Libjxl().JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
        decoder.Refuse(status);
    }
    RequirePictureSize(info.xsize, info.ysize);
    return info;
}

JxlBasicInfo HeadInfo(std::FILE* file, const FileHead& head) {
    const bool whole = head.bytes.size() >= static_cast<std::size_t>(head.size);
    if (const std::optional<JxlBasicInfo> info = BasicInfo(head.bytes, whole)) {
        return *info;
    }
    return *BasicInfo(ReadWholeStream(file), true);
}

// The samples libjxl hands out: one byte each, grey or colour, with alpha when there is some.
JxlPixelFormat OutputFormatOf(const JxlBasicInfo& info) {
    const std::uint32_t colours = info.num_color_channels == 1 ? 1 : 3;
    return {colours + (info.alpha_bits > 0 ? 1 : 0), JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
}

// What reading holds at its peak: the file, the picture it decodes into, libjxl's planes.
PhotoFrame FrameOf(const JxlBasicInfo& info, std::int64_t fileBytes) {
    const std::int64_t pixels = std::int64_t{info.xsize} * info.ysize;
    const std::int64_t bytes = fileBytes + pixels * OutputFormatOf(info).num_channels +
                               static_cast<std::int64_t>(kPictureMemoryRounding) +
                               kLibraryBytesPerPixel * pixels + kLibraryBytes;
    return {static_cast<int>(info.xsize), static_cast<int>(info.ysize), bytes};
}

bool IsSrgb(const JxlColorEncoding& c) {
    return c.color_space != JXL_COLOR_SPACE_XYB && c.white_point == JXL_WHITE_POINT_D65 &&
           (c.color_space == JXL_COLOR_SPACE_GRAY || c.primaries == JXL_PRIMARIES_SRGB) &&
           c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour profile of the samples as libjxl hands them out; empty for sRGB.
std::vector<std::uint8_t> ProfileOf(JxlDecoder* decoder) {
    JxlColorEncoding encoding{};
    if (Libjxl().JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                    &encoding) == JXL_DEC_SUCCESS &&
        IsSrgb(encoding)) {
        return {};
    }
    std::size_t size = 0;
    if (Libjxl().JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > static_cast<std::size_t>(kMaxIccProfileBytes)) {
        return {};
    }
    std::vector<std::uint8_t> profile(size);
    if (Libjxl().JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                profile.data(), profile.size()) != JXL_DEC_SUCCESS) {
        return {};
    }
    return profile;
}

// An Exif box holds the offset of the TIFF header within it, then the structure.
std::vector<std::uint8_t> ExifOfBox(std::span<const std::uint8_t> box) {
    if (box.size() < 4) {
        return {};
    }
    const std::size_t offset =
        (std::size_t{box[0]} << 24) | (std::size_t{box[1]} << 16) | (std::size_t{box[2]} << 8) | box[3];
    if (offset >= box.size() - 4) {
        return {};
    }
    return ExifBlockOf(box.subspan(4 + offset));
}

// The camera data and the colour profile, in a pass that decodes no pixels. What cannot be read
// is left out: the picture's own pass says what is wrong with the file.
PhotoMetadata MetadataOf(std::span<const std::uint8_t> file) {
    PhotoMetadata metadata;
    metadata.upright = true;
    const Decoder decoder = DecoderOf(file, JXL_DEC_COLOR_ENCODING | JXL_DEC_BOX, true);
    JxlDecoder* d = decoder.get();
    Libjxl().JxlDecoderSetDecompressBoxes(d, JXL_TRUE);
    std::vector<std::uint8_t> box;
    bool inExif = false;
    const auto endBox = [&] {
        if (inExif) {
            box.resize(box.size() - Libjxl().JxlDecoderReleaseBoxBuffer(d));
            metadata.exif = ExifOfBox(box);
            inExif = false;
        }
    };
    for (;;) {
        JxlDecoderStatus status = Libjxl().JxlDecoderProcessInput(d);
        if (status == JXL_DEC_COLOR_ENCODING) {
            metadata.iccProfile = ProfileOf(d);
        } else if (status == JXL_DEC_BOX) {
            endBox();
            JxlBoxType type{};
            if (metadata.exif.empty() &&
                Libjxl().JxlDecoderGetBoxType(d, type, JXL_TRUE) == JXL_DEC_SUCCESS &&
                std::memcmp(type, "Exif", 4) == 0) {
                box.assign(4096, 0);
                inExif = Libjxl().JxlDecoderSetBoxBuffer(d, box.data(), box.size()) == JXL_DEC_SUCCESS;
            }
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT) {
            const std::size_t filled = box.size() - Libjxl().JxlDecoderReleaseBoxBuffer(d);
            if (box.size() >= static_cast<std::size_t>(kMaxExifBytes) + 4) {
                // More than a JPEG segment holds: left out, the rest of the box skipped.
                inExif = false;
                continue;
            }
            box.resize(box.size() * 2);
            Libjxl().JxlDecoderSetBoxBuffer(d, box.data() + filled, box.size() - filled);
        } else {
            endBox();
            return metadata;
        }
    }
}

} // namespace

struct JxlReader::State {
    std::vector<std::uint8_t> file;
    JxlBasicInfo info{};
    JxlPixelFormat format{};
    int threads = 1;
    PictureMemory pixels;
    std::size_t stride = 0;
    bool decoded = false;
    int next = 0;

    void Decode() {
        // The input left open, so that a file that ends early says so rather than failing.
        const Decoder decoder = DecoderOf(file, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE, false);
        JxlDecoder* d = decoder.get();
        Libjxl().JxlDecoderSetUnpremultiplyAlpha(d, JXL_TRUE);
        const JxlThreads pool(threads);
        if (pool.Runner() != nullptr) {
            Libjxl().JxlDecoderSetParallelRunner(d, Libjxl().JxlThreadParallelRunner, pool.Runner());
        }
        for (;;) {
            const JxlDecoderStatus status = Libjxl().JxlDecoderProcessInput(d);
            if (status == JXL_DEC_BASIC_INFO) {
                continue;
            }
            if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
                std::size_t size = 0;
                if (Libjxl().JxlDecoderImageOutBufferSize(d, &format, &size) != JXL_DEC_SUCCESS ||
                    size != pixels.Size() ||
                    Libjxl().JxlDecoderSetImageOutBuffer(d, &format, pixels.Data(), pixels.Size()) !=
                        JXL_DEC_SUCCESS) {
                    decoder.Refuse(JXL_DEC_ERROR);
                }
                continue;
            }
            if (status != JXL_DEC_FULL_IMAGE) {
                decoder.Refuse(status);
            }
            // The first frame is the picture; an animation's others are not read.
            decoded = true;
            return;
        }
    }
};

JxlReader::JxlReader(std::FILE* file, const PhotoReadOptions& options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    const FileHead head = ReadStreamHead(file, kHeadBytes);
    s.info = HeadInfo(file, head);
    s.format = OutputFormatOf(s.info);
    s.threads = options.threads;
    if (options.check) {
        options.check(FrameOf(s.info, head.size));
    }
    s.file = ReadWholeStream(file);
    s.stride = static_cast<std::size_t>(s.info.xsize) * s.format.num_channels;
    s.pixels = PictureMemory(s.stride * s.info.ysize);
    metadata_.upright = true;
    if (options.keepMetadata) {
        metadata_ = MetadataOf(s.file);
    }
}

JxlReader::~JxlReader() = default;

TSize JxlReader::StoredSize() const {
    return {static_cast<int>(state_->info.xsize), static_cast<int>(state_->info.ysize)};
}

void JxlReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    if (!s.decoded) {
        s.Decode();
    }
    const SampleLayout layout{static_cast<int>(s.format.num_channels), 255};
    for (int i = 0; i < count; ++i, ++s.next) {
        ToBgrRow(s.pixels.Data() + s.stride * static_cast<std::size_t>(s.next), layout,
                 static_cast<int>(s.info.xsize), rows[i]);
    }
}

PhotoFrame ReadJxlFrame(std::FILE* file) {
    const FileHead head = ReadStreamHead(file, kHeadBytes);
    return FrameOf(HeadInfo(file, head), head.size);
}

} // namespace varnelio
