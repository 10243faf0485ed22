#include "JpegEncoder.h"

#include "Exceptions.h"
#include "JpegMemoryDestination.h"
#include "TrueColourView.h"

namespace varnelio {

namespace {

// Calls the library; no object with a destructor lives below setjmp.
bool RunEncoder(const TBitmap* bitmap, int quality, const EncodeOptions* options, JpegMemoryBuffer* out,
                int* code) {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InitJpegErrorManager(errors);
    if (setjmp(errors.escape)) {
        *code = cinfo.err->msg_code;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    SetJpegMemoryDestination(&cinfo, out);
    if (bitmap->Width() == 0 || bitmap->Height() == 0) {
        jpeg_destroy_compress(&cinfo);
        return true;
    }
    cinfo.image_width = static_cast<JDIMENSION>(bitmap->Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap->Height());
    cinfo.input_components = 3;
    // The bitmap's blue, green, red order handed over as is; the samples are those of RGB input.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (options->optimize) {
        cinfo.optimize_coding = TRUE;
    }
    if (options->progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    if (!options->exif.empty()) {
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options->exif.data(),
                          static_cast<unsigned>(options->exif.size()));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bitmap->ScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, const EncodeOptions& options) {
    TBitmap converted;
    const TBitmap& source = TrueColourView(bitmap, converted);
    JpegMemoryBuffer buffer;
    int code = 0;
    if (!RunEncoder(&source, quality, &options, &buffer, &code)) {
        throw EJPEG(code);
    }
    return buffer.Take();
}

} // namespace varnelio
