#include "JpegDecoder.h"

#include "ConversionMemory.h"
#include "Exceptions.h"
#include "JpegRowReader.h"
#include "JpegSources.h"
#include "PixelLimits.h"

namespace varnelio {

namespace {

enum class Outcome { Done, LibraryError };

// Calls the library; no object with a destructor lives below setjmp.
Outcome RunHeaderReader(const std::uint8_t* data, std::size_t size, JpegHeader* header, int* code) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InitJpegErrorManager(errors);
    if (setjmp(errors.escape)) {
        *code = cinfo.err->msg_code;
        jpeg_destroy_decompress(&cinfo);
        return Outcome::LibraryError;
    }
    jpeg_create_decompress(&cinfo);
    SetJpegMemorySource(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    header->width = static_cast<int>(cinfo.image_width);
    header->height = static_cast<int>(cinfo.image_height);
    header->components = cinfo.num_components;
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Done;
}

} // namespace

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> bytes) {
    JpegHeader header;
    int code = 0;
    if (RunHeaderReader(bytes.data(), bytes.size(), &header, &code) != Outcome::Done) {
        throw EJPEG(code);
    }
    if (!PictureSizeAllowed(header.width, header.height)) {
        throw EImageTooLarge(header.width, header.height);
    }
    return header;
}

TBitmap DecodeJpeg(std::span<const std::uint8_t> bytes) {
    // The file's bytes, the decoder, the decoded bitmap and the one it is drawn into.
    JpegReadOptions options;
    options.check = [&](const JpegFrame& frame) {
        RequireConversionMemory(static_cast<std::int64_t>(bytes.size()) + frame.decoderBytes +
                                2 * BitmapBytes(frame.width, frame.height));
    };
    JpegRowReader reader(bytes, options);
    TBitmap bitmap;
    bitmap.SetPixelFormat(reader.Quantised() ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    bitmap.SetSize(reader.Width(), reader.Height());
    bitmap.Palette() = reader.Palette();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        reader.ReadRows(&row, 1);
    }
    reader.Finish();
    return bitmap;
}

} // namespace varnelio
