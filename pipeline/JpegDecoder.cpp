#include "JpegDecoder.h"

#include "Exceptions.h"
#include "JpegLibrary.h"
#include "PixelLimits.h"

#include <exception>
#include <vector>

namespace varnelio {

namespace {

enum class RowKind { Bgr, PaletteIndex, Cmyk, InvertedCmyk };

// Filled by the decoding function once the output size is known. Runs plain C++ (it may throw),
// reports failure by returning false so the caller can leave the library cleanly first.
struct DecodeTarget {
    TBitmap bitmap;
    std::vector<std::uint8_t> scratch; // one row of four samples for CMYK
    std::exception_ptr failure;
};

bool PrepareTarget(DecodeTarget& target, const jpeg_decompress_struct& cinfo, RowKind kind) noexcept {
    try {
        if (!PictureSizeAllowed(cinfo.output_width, cinfo.output_height)) {
            throw EImageTooLarge(cinfo.output_width, cinfo.output_height);
        }
        const bool palette = kind == RowKind::PaletteIndex;
        target.bitmap.SetPixelFormat(palette ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
        target.bitmap.SetSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
        if (palette) {
            auto& table = target.bitmap.Palette();
            table.resize(static_cast<std::size_t>(cinfo.actual_number_of_colors));
            for (int i = 0; i < cinfo.actual_number_of_colors; ++i) {
                const std::uint8_t grey = cinfo.colormap[0][i];
                table[static_cast<std::size_t>(i)] = {grey, grey, grey, 0};
            }
        }
        if (kind == RowKind::Cmyk || kind == RowKind::InvertedCmyk) {
            target.scratch.resize(static_cast<std::size_t>(cinfo.output_width) * 4);
        }
        return true;
    } catch (...) {
        target.failure = std::current_exception();
        return false;
    }
}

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
        // Now each value is the amount of light let through; rounded product.
        bgr[3 * x] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[3 * x + 2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

enum class Outcome { Done, LibraryError, PrepareFailed, Unsupported };

// Calls the library; no object with a destructor lives below setjmp.
Outcome RunDecoder(const std::uint8_t* data, std::size_t size, DecodeTarget* target, int* code, int* components) {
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
    *components = cinfo.num_components;

    RowKind kind = RowKind::Bgr;
    switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE:
        kind = RowKind::PaletteIndex;
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 236;
        break;
    case JCS_RGB:
        // Same samples as RGB output, delivered in the bitmap's byte order.
        cinfo.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
        kind = cinfo.saw_Adobe_marker ? RowKind::InvertedCmyk : RowKind::Cmyk;
        break;
    default:
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Unsupported;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.do_block_smoothing = TRUE;
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        // Refused before the library allocates anything for the whole image.
        jpeg_calc_output_dimensions(&cinfo);
        if (!PrepareTarget(*target, cinfo, kind)) {
            jpeg_destroy_decompress(&cinfo);
            return Outcome::PrepareFailed;
        }
    }
    jpeg_start_decompress(&cinfo);
    if (!PrepareTarget(*target, cinfo, kind)) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::PrepareFailed;
    }
    const bool cmyk = kind == RowKind::Cmyk || kind == RowKind::InvertedCmyk;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW row = cmyk ? target->scratch.data() : target->bitmap.ScanLine(static_cast<int>(y));
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            CmykRowToBgr(row, target->bitmap.ScanLine(static_cast<int>(y)), cinfo.output_width,
                         kind == RowKind::InvertedCmyk);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Done;
}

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
    DecodeTarget target;
    int code = 0;
    int components = 0;
    switch (RunDecoder(bytes.data(), bytes.size(), &target, &code, &components)) {
    case Outcome::Done:
        return std::move(target.bitmap);
    case Outcome::LibraryError:
        throw EJPEG(code);
    case Outcome::PrepareFailed:
        std::rethrow_exception(target.failure);
    case Outcome::Unsupported:
        throw EJPEGColorSpace(components);
    }
    throw EJPEG(code);
}

} // namespace varnelio
