/*
 * Compresses rows of blue, green, red bytes into a JPEG stream in memory. The constructor starts
 * the stream, Write adds rows and Finish closes it and hands over the bytes; EncodeJpeg drives
 * these three for a whole bitmap. Library calls sit in Run functions that turn an error jump into
 * a false result and a code in the shared state, and the members throw from there.
 */
#include "pipeline/JpegEncoder.h"

#include "pipeline/JpegMemoryDestination.h"
#include "pipeline/TrueColourView.h"
#include "platform/core/Exceptions.h"

namespace varnelio {

// Held on the heap, outside the functions that call setjmp, so the code and flags set before a
// jump are still valid after it.
struct JpegRowEncoder::State {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    JpegMemoryBuffer buffer;
    bool created = false;
    bool empty = false;
    int code = 0;
};

namespace {

using State = JpegRowEncoder::State;

// Each calls the library; no object with a destructor lives below setjmp.
bool RunStart(State* s, TSize size, int quality, const EncodeOptions* options) {
    // The error manager goes in before jpeg_create_compress, which can already fail and would
    // report through it.
    s->cinfo.err = InitJpegErrorManager(s->errors);
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    jpeg_create_compress(&s->cinfo);
    // Set only once creation has succeeded, so that the destructor never destroys a struct the
    // library did not set up.
    s->created = true;
    SetJpegMemoryDestination(&s->cinfo, &s->buffer);
    // The library refuses an empty image, so compression is not started; Write then ignores its
    // rows and Finish returns no bytes.
    if (size.Width == 0 || size.Height == 0) {
        s->empty = true;
        return true;
    }
    s->cinfo.image_width = static_cast<JDIMENSION>(size.Width);
    s->cinfo.image_height = static_cast<JDIMENSION>(size.Height);
    s->cinfo.input_components = 3;
    // The bitmap's blue, green, red order handed over as is; the samples are those of RGB input.
    s->cinfo.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space and overwrite the coding settings, so this comes after
    // the colour space and before quality, optimisation and progression.
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    if (options->optimize) {
        s->cinfo.optimize_coding = TRUE;
    }
    if (options->progressive) {
        jpeg_simple_progression(&s->cinfo);
    }
    jpeg_start_compress(&s->cinfo, TRUE);
    // A marker can be written only between jpeg_start_compress and the first row.
    if (!options->exif.empty()) {
        jpeg_write_marker(&s->cinfo, JPEG_APP0 + 1, options->exif.data(),
                          static_cast<unsigned>(options->exif.size()));
    }
    return true;
}

bool RunWrite(State* s, const std::uint8_t* const* rows, int count) {
    // Set again in each call, because a jump target dies with the function that called setjmp.
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    // The library reads the rows and never writes them.
    jpeg_write_scanlines(&s->cinfo, const_cast<JSAMPARRAY>(rows), static_cast<JDIMENSION>(count));
    return true;
}

bool RunFinish(State* s) {
    if (setjmp(s->errors.escape)) {
        s->code = s->cinfo.err->msg_code;
        return false;
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

} // namespace

JpegRowEncoder::JpegRowEncoder(TSize size, int quality, const EncodeOptions& options)
    : state_(std::make_unique<State>()) {
    if (!RunStart(state_.get(), size, quality, &options)) {
        throw EJPEG(state_->code);
    }
}

JpegRowEncoder::~JpegRowEncoder() {
    if (state_->created) {
        jpeg_destroy_compress(&state_->cinfo);
    }
}

void JpegRowEncoder::Write(const std::uint8_t* const* rows, int count) {
    if (!state_->empty && !RunWrite(state_.get(), rows, count)) {
        throw EJPEG(state_->code);
    }
}

std::vector<std::uint8_t> JpegRowEncoder::Finish() {
    if (state_->empty) {
        return {};
    }
    if (!RunFinish(state_.get())) {
        throw EJPEG(state_->code);
    }
    // Take comes after jpeg_finish_compress, which flushes the last bytes and records how much of
    // the last block is used.
    return state_->buffer.Take();
}

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, const EncodeOptions& options) {
    TBitmap converted;
    const TBitmap& source = TrueColourView(bitmap, converted);
    JpegRowEncoder encoder({source.Width(), source.Height()}, quality, options);
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* row = source.ScanLine(y);
        encoder.Write(&row, 1);
    }
    return encoder.Finish();
}

} // namespace varnelio
