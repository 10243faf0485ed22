#include "formats/PngReader.h"

#include "formats/ExifBlock.h"
#include "formats/FormatErrors.h"
#include "formats/PngChunkFilter.h"
#include "formats/PngLibrary.h"
#include "formats/SampleRows.h"
#include "pipeline/ConversionMemory.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileStreams.h"
#include "platform/core/PixelLimits.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

namespace varnelio {

namespace {

// What png_jmpbuf() gives, through the library opened here.
jmp_buf& JumpPoint(png_structp png) {
    return *Libpng().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
}

// No chunk libpng is given may grow past this once inflated: a colour profile is the largest.
constexpr png_alloc_size_t kMaxChunkBytes = kMaxIccProfileBytes;

// libpng's own buffers beyond its rows: the inflater's window and state, the chunk being read.
constexpr std::int64_t kLibraryBytes = 1 << 20;

} // namespace

// What the library calls touch. The functions that call libpng set their jump point first and hold
// no object that needs destroying, so that a library error comes back to them as a false return.
struct PngReader::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    std::optional<PngChunkFilter> chunks;
    bool keepMetadata = false;
    bool readFailed = false;
    bool truncated = false;
    char message[200] = {};

    int width = 0;
    int height = 0;
    bool interlaced = false;
    SampleLayout layout;
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> row;   // one row of samples
    std::vector<std::uint8_t> whole; // an interlaced picture, decoded at once
    int next = 0;

    ~State() {
        if (png != nullptr) {
            Libpng().png_destroy_read_struct(&png, &info, nullptr);
        }
    }
};

namespace {

using State = PngReader::State;

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<State*>(Libpng().png_get_error_ptr(png));
    std::strncpy(state->message, message, sizeof state->message - 1);
    // Back to the jump point here: libpng would print the message on the way if this returned.
    Libpng().png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<State*>(Libpng().png_get_io_ptr(png));
    if (state->chunks->Read(data, length) != length) {
        state->readFailed = std::ferror(state->file) != 0;
        state->truncated = true;
        Libpng().png_error(png, "unexpected end of file");
    }
}

bool ReadHeader(State& s) {
    if (setjmp(JumpPoint(s.png))) {
        return false;
    }
    Libpng().png_read_info(s.png, s.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    Libpng().png_get_IHDR(s.png, s.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.interlaced = interlace != PNG_INTERLACE_NONE;
    // Every picture becomes 8- or 16-bit grey or colour, with alpha when it has transparency.
    const bool transparent = Libpng().png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    s.layout.channels = (colour & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
    s.layout.channels += (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparent ? 1 : 0;
    s.layout.maxValue = depth == 16 ? 65535 : 255;
    s.rowBytes = s.layout.RowBytes(s.width);
    return true;
}

// The transforms that give the layout above; libpng allocates its row buffers here.
bool PrepareRows(State& s) {
    if (setjmp(JumpPoint(s.png))) {
        return false;
    }
    const int colour = Libpng().png_get_color_type(s.png, s.info);
    const int depth = Libpng().png_get_bit_depth(s.png, s.info);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        Libpng().png_set_palette_to_rgb(s.png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) {
        Libpng().png_set_expand_gray_1_2_4_to_8(s.png);
    }
    if (Libpng().png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0) {
        Libpng().png_set_tRNS_to_alpha(s.png);
    }
    if (depth == 16 && std::endian::native == std::endian::little) {
        Libpng().png_set_swap(s.png);
    }
    Libpng().png_set_interlace_handling(s.png);
    Libpng().png_read_update_info(s.png, s.info);
    return Libpng().png_get_rowbytes(s.png, s.info) == s.rowBytes;
}

bool ReadRow(State& s, png_bytep row) {
    if (setjmp(JumpPoint(s.png))) {
        return false;
    }
    Libpng().png_read_row(s.png, row, nullptr);
    return true;
}

bool ReadImage(State& s, png_bytepp rows) {
    if (setjmp(JumpPoint(s.png))) {
        return false;
    }
    Libpng().png_read_image(s.png, rows);
    return true;
}

bool ReadEnd(State& s) {
    if (setjmp(JumpPoint(s.png))) {
        return false;
    }
    Libpng().png_read_end(s.png, s.info);
    return true;
}

[[noreturn]] void ThrowFailure(const State& s) {
    if (s.readFailed) {
        throw EReadError();
    }
    if (s.truncated) {
        throw ETruncatedPicture("PNG", s.message);
    }
    if (SaysOutOfMemory(s.message)) {
        throw EOutOfMemory(s.message);
    }
    throw EDamagedPicture("PNG", s.message);
}

// The header's size as the file states it, checked against the pixel limit before libpng, whose
// own refusal of a size past its limits would name no size.
void RequireStatedSize(std::FILE* file) {
    const FileHead head = ReadStreamHead(file, 24);
    const std::vector<std::uint8_t>& b = head.bytes;
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
        return;
    }
    const auto number = [&](std::size_t at) {
        return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
               b[at + 3];
    };
    const std::uint32_t width = number(16);
    const std::uint32_t height = number(20);
    // Sides PNG cannot have are the library's to refuse as damaged.
    if (width > 0 && height > 0 && width <= 0x7fffffffu && height <= 0x7fffffffu) {
        RequirePictureSize(width, height);
    }
}

std::unique_ptr<State> OpenPng(std::FILE* file, bool keepMetadata) {
    RequireStatedSize(file);
    auto state = std::make_unique<State>();
    state->file = file;
    state->chunks.emplace(file, keepMetadata);
    state->keepMetadata = keepMetadata;
    state->png = Libpng().png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), OnError, OnWarning);
    if (state->png == nullptr || (state->info = Libpng().png_create_info_struct(state->png)) == nullptr) {
        throw std::bad_alloc();
    }
    Libpng().png_set_read_fn(state->png, state.get(), ReadData);
    // libpng refuses sides past the pixel limit and oversized chunks itself; what it accepts is
    // checked against the limit again below, and against the memory by the caller.
    Libpng().png_set_user_limits(state->png, static_cast<png_uint_32>(kMaxPicturePixels),
                                 static_cast<png_uint_32>(kMaxPicturePixels));
    Libpng().png_set_chunk_malloc_max(state->png, kMaxChunkBytes);
    if (!ReadHeader(*state)) {
        ThrowFailure(*state);
    }
    RequirePictureSize(state->width, state->height);
    return state;
}

PhotoFrame FrameOf(const State& s) {
    // libpng's row buffers (the row before filtering, the previous row, the transformed row) and
    // ours; an interlaced picture whole. libpng allocates none of them before the check.
    const std::int64_t rowBytes = static_cast<std::int64_t>(s.rowBytes) + 1;
    std::int64_t bytes = 4 * rowBytes + kLibraryBytes;
    if (s.interlaced) {
        bytes += s.height * (rowBytes + static_cast<std::int64_t>(sizeof(png_bytep)));
    }
    // The metadata chunks as stored, libpng's inflated profile and our copy of it; a camera data
    // chunk after the picture, which is read later, at most.
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (Libpng().png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileBytes) != 0) {
        bytes += 2 * std::int64_t{profileBytes};
    }
    bytes += static_cast<std::int64_t>(s.chunks->MetadataBytes()) + (s.keepMetadata ? 2 * kMaxExifBytes : 0);
    return {s.width, s.height, bytes};
}

} // namespace

PngReader::PngReader(std::FILE* file, const PhotoReadOptions& options)
    : state_(OpenPng(file, options.keepMetadata)), keepMetadata_(options.keepMetadata) {
    if (options.check) {
        options.check(FrameOf(*state_));
    }
    if (!PrepareRows(*state_)) {
        ThrowFailure(*state_);
    }
    state_->row.resize(state_->rowBytes);
    if (keepMetadata_) {
        KeepMetadata();
    }
}

PngReader::~PngReader() = default;

PhotoFrame PngReader::Frame() const {
    return FrameOf(*state_);
}

TSize PngReader::StoredSize() const {
    return {state_->width, state_->height};
}

void PngReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    if (s.interlaced && s.whole.empty()) {
        s.whole.resize(s.rowBytes * static_cast<std::size_t>(s.height));
        std::vector<png_bytep> pointers(static_cast<std::size_t>(s.height));
        for (int y = 0; y < s.height; ++y) {
            pointers[static_cast<std::size_t>(y)] = s.whole.data() + s.rowBytes * static_cast<std::size_t>(y);
        }
        if (!ReadImage(s, pointers.data())) {
            ThrowFailure(s);
        }
    }
    for (int i = 0; i < count; ++i, ++s.next) {
        const std::uint8_t* samples = nullptr;
        if (s.interlaced) {
            samples = s.whole.data() + s.rowBytes * static_cast<std::size_t>(s.next);
        } else {
            if (!ReadRow(s, s.row.data())) {
                ThrowFailure(s);
            }
            samples = s.row.data();
        }
        ToBgrRow(samples, s.layout, s.width, rows[i]);
    }
}

void PngReader::Finish() {
    if (!ReadEnd(*state_)) {
        ThrowFailure(*state_);
    }
    state_->whole = {};
    // An eXIf chunk may follow the picture.
    if (keepMetadata_ && metadata_.exif.empty()) {
        KeepMetadata();
    }
}

void PngReader::KeepMetadata() {
    png_structp png = state_->png;
    png_infop info = state_->info;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (Libpng().png_get_iCCP(png, info, &name, &compression, &profile, &profileBytes) != 0) {
        metadata_.iccProfile.assign(profile, profile + profileBytes);
    }
    png_bytep exif = nullptr;
    png_uint_32 exifBytes = 0;
    if (Libpng().png_get_eXIf_1(png, info, &exifBytes, &exif) != 0 && exifBytes > 0) {
        metadata_.exif = ExifBlockOf({exif, exifBytes});
    }

    // Colours by numbers: sRGB, or a gamma with the chromaticities (sRGB's when absent).
    ColourDescription& colours = metadata_.colours;
    int intent = 0;
    double gamma = 0;
    if (Libpng().png_get_sRGB(png, info, &intent) != 0) {
        colours.curve = ColourDescription::Curve::Srgb;
        return;
    }
    if (Libpng().png_get_gAMA(png, info, &gamma) != 0 && gamma > 0) {
        colours.curve = ColourDescription::Curve::Gamma;
        colours.gamma = 1 / gamma;
    }
    auto& c = colours.chromaticities;
    double white[2] = {};
    double red[2] = {};
    double green[2] = {};
    double blue[2] = {};
    if (Libpng().png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1],
                              &blue[0], &blue[1]) != 0) {
        c = {red[0], red[1], green[0], green[1], blue[0], blue[1], white[0], white[1]};
        if (!colours.Present()) {
            colours.curve = ColourDescription::Curve::Srgb;
        }
    }
}

// As read to be converted with the metadata kept, the costlier way.
PhotoFrame ReadPngFrame(std::FILE* file) {
    return FrameOf(*OpenPng(file, true));
}

} // namespace varnelio
