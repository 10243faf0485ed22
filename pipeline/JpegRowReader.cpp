/*
 * Drives libjpeg from header to last row and turns its longjmp errors into C++ exceptions.
 * RunHeader reads the header and sets the decoding parameters, Start applies the refusals and
 * starts decompression, then ReadRows and ReadBgrRows pull rows until Finish. Each Run function
 * arms its own setjmp, stores the failure's code in State and returns false; its caller then
 * throws through ThrowLibraryError, outside the library's frames. ReadJpegFrame and HeaderOf stop
 * after the header step and use a State on the stack.
 */
#include "pipeline/JpegRowReader.h"

#include "pipeline/JpegCoefficients.h"
#include "pipeline/JpegMetadataMarkers.h"
#include "pipeline/JpegSources.h"
#include "platform/core/Exceptions.h"
#include "platform/core/PixelLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace varnelio {

namespace {

// Chosen in RunHeader from the colour space the library proposes; it decides what a row holds and
// whether ReadRows must convert it.
enum class RowKind { Bgr, PaletteIndex, Cmyk, InvertedCmyk, Unsupported };

// Adding 127 before dividing by 255 rounds to nearest: 150 and 90 give 13627 / 255 = 53, where
// plain division of 13500 would give 52.
void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x) {
        unsigned c = cmyk[4 * x];
        unsigned m = cmyk[4 * x + 1];
        unsigned y = cmyk[4 * x + 2];
        unsigned k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each value is now the light let through; the product, rounded.
        bgr[3 * x] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[3 * x + 2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Real progressive photos have a dozen scans; a file with thousands makes the decoder go over the
// whole picture once per scan. Past a few scans, the picture's coefficients bound the work too.
constexpr int kMaxScans = 1000;
constexpr int kScansAlwaysAllowed = 50;
constexpr std::int64_t kScanWorkBudget = std::int64_t{64} << 30; // coefficient bytes gone over

// Extends the library's own progress struct, so the limit travels with cinfo->progress and
// WatchScans can cast back to it.
struct ScanWatch : jpeg_progress_mgr {
    int maxScans = kMaxScans;
};

// The library calls this as it works through the file. With a limit of 1000, scan 1001 leaves the
// decoder with kJpegTooManyScans, which ThrowLibraryError words for the user.
void WatchScans(j_common_ptr cinfo) {
    auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompressor->input_scan_number > static_cast<ScanWatch*>(cinfo->progress)->maxScans) {
        JpegEscape(cinfo, kJpegTooManyScans);
    }
}

// Divides the budget by the cost of one pass: 1 GiB of coefficients gives 64 scans, 2 GiB gives
// 32, raised to 50, and 64 MiB gives 1024, lowered to 1000. Zero must be caught first, since it
// would be a division by zero.
int MaxScans(std::int64_t coefficientBytes) {
    if (coefficientBytes <= 0) {
        return kMaxScans;
    }
    return static_cast<int>(
        std::clamp<std::int64_t>(kScanWorkBudget / coefficientBytes, kScansAlwaysAllowed, kMaxScans));
}

// The decoder's rows: a few block rows of every component at full width, the output rows, and
// the library's fixed tables.
std::int64_t RowBufferBytes(const jpeg_decompress_struct& cinfo) {
    // The cast comes first so the whole product is computed in 64 bits. A picture 4000 wide with 3
    // components and a vertical factor of 2 gives 4000 * 3 * 2 * 8 * 4 = 768000 bytes, plus 1 MiB.
    return static_cast<std::int64_t>(cinfo.image_width) * cinfo.num_components * cinfo.max_v_samp_factor *
               DCTSIZE * 4 +
           (std::int64_t{1} << 20);
}

} // namespace

// Must stay at one address once RunHeader has run: cinfo points to errors and progress in the same
// object.
struct JpegRowReader::State {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    ScanWatch progress{};
    // Until jpeg_create_decompress has returned, cinfo holds indeterminate values that the
    // destructor must not hand to the library.
    bool created = false;
    RowKind kind = RowKind::Bgr;
    // Here rather than in the reader's destructor, which does not run when its constructor throws.
    ~State() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
    // The message code of the failure that made a Run function return false; meaningful only after
    // that.
    int code = 0;
    std::int64_t coefficientBytes = 0;
    std::vector<std::uint8_t> scratch; // one CMYK row
    KeptMarkers kept;
};

namespace {

// The calls into the library; no object with a destructor lives below setjmp.
bool RunHeader(JpegRowReader::State* s, const std::uint8_t* data, std::size_t size, std::FILE* file,
               const JpegReadOptions& options) {
    // The error manager and the jump target come before the first library call, because creating
    // the decompressor can already fail.
    s->cinfo.err = InitJpegErrorManager(s->errors);
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    s->progress.progress_monitor = WatchScans;
    // Set after creation, which clears the struct apart from its error manager and client data.
    // Until the coefficients are known, the limit is kMaxScans.
    s->cinfo.progress = &s->progress;
    if (file != nullptr) {
        SetJpegFileSource(&s->cinfo, file);
    } else {
        SetJpegMemorySource(&s->cinfo, data, size);
    }
    // The markers to keep must be registered before jpeg_read_header, which goes past them.
    if (options.keepMetadata) {
        KeepMetadataMarkers(&s->cinfo, &s->kept);
    }
    jpeg_read_header(&s->cinfo, TRUE);
    switch (s->cinfo.out_color_space) {
    case JCS_GRAYSCALE:
        s->kind = RowKind::PaletteIndex;
        s->cinfo.quantize_colors = TRUE;
        s->cinfo.desired_number_of_colors = 236;
        break;
    case JCS_RGB:
        // The samples of RGB output, delivered in the bitmap's byte order.
        s->cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
        // Without the Adobe marker the samples count as amounts of ink, and CmykRowToBgr turns
        // them into light first.
        s->kind = s->cinfo.saw_Adobe_marker ? RowKind::InvertedCmyk : RowKind::Cmyk;
        break;
    default:
        // Still a success, with coefficientBytes left at 0: Start and ReadJpegFrame refuse this
        // kind, while HeaderOf accepts it and reports the component count.
        s->kind = RowKind::Unsupported;
        return true;
    }
    s->cinfo.scale_num = 1;
    s->cinfo.scale_denom = 1;
    // A progressive photo's scans are all decoded before its first row comes out: a scale would
    // save almost nothing there and lose exactness.
    if (options.scaleEighths && !s->cinfo.progressive_mode) {
        const int eighths = options.scaleEighths(static_cast<int>(s->cinfo.image_width),
                                                 static_cast<int>(s->cinfo.image_height));
        // Clamped to 1 to 8, so 0 becomes 1 and 12 becomes 8, which is full size. The library
        // rounds the output up: 4001 columns at 3/8 give 1501.
        s->cinfo.scale_num = static_cast<unsigned>(eighths < 1 ? 1 : eighths > 8 ? 8 : eighths);
        s->cinfo.scale_denom = 8;
    }
    s->cinfo.do_block_smoothing = TRUE;
    s->coefficientBytes = DecoderCoefficientBytes(&s->cinfo);
    // In place before jpeg_start_decompress, which goes through all the scans of a progressive
    // file.
    s->progress.maxScans = MaxScans(s->coefficientBytes);
    return true;
}

bool RunStartDecompress(JpegRowReader::State* s) {
    OfferHugePagesToCoefficients(s->coefficientBytes);
    // Armed again in each Run function: the jump buffer set by RunHeader belongs to a call that
    // has returned, and jumping there would be undefined.
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    jpeg_start_decompress(&s->cinfo);
    return true;
}

// The caller must not ask for more rows than remain: past the last one the library delivers
// nothing and the buffer keeps its old content.
bool RunRead(JpegRowReader::State* s, JSAMPROW* rows, int count) {
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        jpeg_read_scanlines(&s->cinfo, rows + i, 1);
    }
    return true;
}

// The library treats finishing with rows still unread as an error, so every row has to be read
// first.
bool RunFinish(JpegRowReader::State* s) {
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

// The program's own two codes are sorted out first, as they have their own exceptions; any other
// goes out as EJPEG. The scan message quotes the limit in force for this picture.
[[noreturn]] void ThrowLibraryError(const JpegRowReader::State& s) {
    if (s.code == kJpegFileReadError) {
        throw EReadError();
    }
    if (s.code == kJpegTooManyScans) {
        throw EInvalidGraphic("Image JPEG incorrecte : plus de " + std::to_string(s.progress.maxScans) +
                              " passes");
    }
    throw EJPEG(s.code);
}

} // namespace

JpegRowReader::JpegRowReader(std::span<const std::uint8_t> bytes, const JpegReadOptions& options)
    : state_(std::make_unique<State>()) {
    if (!RunHeader(state_.get(), bytes.data(), bytes.size(), nullptr, options)) {
        ThrowLibraryError(*state_);
    }
    Start(options);
}

JpegRowReader::JpegRowReader(std::FILE* file, const JpegReadOptions& options)
    : state_(std::make_unique<State>()) {
    if (!RunHeader(state_.get(), nullptr, 0, file, options)) {
        ThrowLibraryError(*state_);
    }
    Start(options);
}

// The order matters: colour space, pixel limit and the caller's check all come before
// RunStartDecompress, where the large allocations happen. Any of them may throw, since no library
// call is in progress.
void JpegRowReader::Start(const JpegReadOptions& options) {
    const jpeg_decompress_struct& cinfo = state_->cinfo;
    KeepMetadata();
    if (state_->kind == RowKind::Unsupported) {
        throw EJPEGColorSpace(cinfo.num_components);
    }
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        throw EImageTooLarge(cinfo.image_width, cinfo.image_height);
    }
    if (options.check) {
        // The stored size is passed even when a reduced scale was chosen.
        options.check({static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height),
                       state_->coefficientBytes + RowBufferBytes(cinfo)});
    }
    if (!RunStartDecompress(state_.get())) {
        ThrowLibraryError(*state_);
    }
    if (state_->kind == RowKind::PaletteIndex) {
        // The colour map exists only once decompression has started. Its real length is used
        // rather than the 236 asked for, and a grey picture has a single component, copied to all
        // three channels.
        palette_.resize(static_cast<std::size_t>(cinfo.actual_number_of_colors));
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i) {
            const std::uint8_t grey = cinfo.colormap[0][i];
            palette_[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
        }
    }
    if (state_->kind == RowKind::Cmyk || state_->kind == RowKind::InvertedCmyk) {
        // output_width is final only after the start, and takes the scale into account.
        state_->scratch.resize(static_cast<std::size_t>(cinfo.output_width) * 4);
    }
}

// The kept segments live in the decompressor's memory; copies outlive it.
void JpegRowReader::KeepMetadata() {
    exif_ = state_->kept.Exif();
    iccProfile_ = state_->kept.IccProfile();
}

JpegRowReader::~JpegRowReader() = default;

// Repeats Start's refusals in the same order with default options, so it reports what a full-size
// reader would. The local State releases the decompressor on return and on a throw alike.
PhotoFrame ReadJpegFrame(std::FILE* file) {
    JpegRowReader::State state;
    if (!RunHeader(&state, nullptr, 0, file, {})) {
        ThrowLibraryError(state);
    }
    if (state.kind == RowKind::Unsupported) {
        throw EJPEGColorSpace(state.cinfo.num_components);
    }
    if (!PictureSizeAllowed(state.cinfo.image_width, state.cinfo.image_height)) {
        throw EImageTooLarge(state.cinfo.image_width, state.cinfo.image_height);
    }
    return {static_cast<int>(state.cinfo.image_width), static_cast<int>(state.cinfo.image_height),
            state.coefficientBytes + RowBufferBytes(state.cinfo)};
}

namespace {

// Unlike ReadJpegFrame it does not test the kind, so a header with unusual components still gets
// through; the pixel limit holds.
JpegHeader HeaderOf(const std::uint8_t* data, std::size_t size, std::FILE* file, bool keepMetadata) {
    JpegRowReader::State state;
    JpegReadOptions options;
    options.keepMetadata = keepMetadata;
    if (!RunHeader(&state, data, size, file, options)) {
        ThrowLibraryError(state);
    }
    const jpeg_decompress_struct& cinfo = state.cinfo;
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        throw EImageTooLarge(cinfo.image_width, cinfo.image_height);
    }
    return {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), cinfo.num_components,
            state.kept.Exif(), state.kept.IccProfile()};
}

} // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes, bool keepMetadata) {
    return HeaderOf(bytes.data(), bytes.size(), nullptr, keepMetadata);
}

JpegHeader ReadJpegHeader(std::FILE* file, bool keepMetadata) {
    return HeaderOf(nullptr, 0, file, keepMetadata);
}

int JpegRowReader::Width() const {
    return static_cast<int>(state_->cinfo.output_width);
}
int JpegRowReader::Height() const {
    return static_cast<int>(state_->cinfo.output_height);
}
int JpegRowReader::ImageWidth() const {
    return static_cast<int>(state_->cinfo.image_width);
}
int JpegRowReader::ImageHeight() const {
    return static_cast<int>(state_->cinfo.image_height);
}
int JpegRowReader::RowsRead() const {
    return static_cast<int>(state_->cinfo.output_scanline);
}
bool JpegRowReader::Quantised() const {
    return state_->kind == RowKind::PaletteIndex;
}

void JpegRowReader::ReadRows(std::uint8_t* const* rows, int count) {
    State& s = *state_;
    const bool cmyk = s.kind == RowKind::Cmyk || s.kind == RowKind::InvertedCmyk;
    for (int i = 0; i < count; ++i) {
        // A CMYK row takes 4 bytes a pixel and would overrun the caller's 3, so it goes through
        // scratch; other rows are decoded straight into the caller's buffer.
        JSAMPROW row = cmyk ? s.scratch.data() : rows[i];
        if (!RunRead(&s, &row, 1)) {
            ThrowLibraryError(s);
        }
        if (cmyk) {
            CmykRowToBgr(row, rows[i], s.cinfo.output_width, s.kind == RowKind::InvertedCmyk);
        }
    }
}

void JpegRowReader::ReadBgrRows(std::uint8_t* const* rows, int count) {
    if (!Quantised()) {
        ReadRows(rows, count);
        return;
    }
    indices_.resize(static_cast<std::size_t>(Width()));
    for (int i = 0; i < count; ++i) {
        std::uint8_t* index = indices_.data();
        ReadRows(&index, 1);
        std::uint8_t* out = rows[i];
        for (int x = 0; x < Width(); ++x) {
            // An index past the palette, such as 240 with 236 entries, gives a default colour
            // instead of reading out of bounds.
            const TRGBQuad colour = indices_[static_cast<std::size_t>(x)] < palette_.size()
                                        ? palette_[indices_[static_cast<std::size_t>(x)]]
                                        : TRGBQuad{};
            out[3 * x] = colour.rgbBlue;
            out[3 * x + 1] = colour.rgbGreen;
            out[3 * x + 2] = colour.rgbRed;
        }
    }
}

void JpegRowReader::Finish() {
    if (!RunFinish(state_.get())) {
        ThrowLibraryError(*state_);
    }
}

} // namespace varnelio
