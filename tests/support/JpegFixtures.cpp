/*
 * Builds JPEG streams in memory with libjpeg and takes streams apart again, so that tests have
 * known input and an independent result to compare with. The two encoders follow one fixed libjpeg
 * order: create, memory destination, size and colour space, defaults, quality, start, rows,
 * finish, destroy. The decoder mirrors it, while the segment reader and the size changer work on
 * the raw bytes without the library. Errors inside libjpeg go to its standard handler, which
 * prints a message and exits the process, so they do not reach a test as exceptions.
 */
#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace varnelio::test {

namespace {

// Depends on position and channel alone, so the same arguments give the same picture in every run.
// The sum wraps at 256: x = 10, y = 20 gives 70 + 60 + 85 = 215 for channel 1, and 300, stored as
// 44, for channel 2.
std::uint8_t Pattern(int x, int y, int channel) {
    return static_cast<std::uint8_t>((x * 7 + y * 3 + channel * 85) & 0xFF);
}

// Owns the buffer that jpeg_mem_dest allocates with malloc, hence free() in the destructor. The
// library stores the final pointer and length here only in jpeg_finish_compress, so Bytes() must
// be called after that.
struct Output {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~Output() { std::free(data); }
    std::vector<std::uint8_t> Bytes() const { return {data, data + size}; }
};

} // namespace

std::vector<std::uint8_t> MakeJpeg(FixtureKind kind, int width, int height, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    Output out;
    jpeg_mem_dest(&cinfo, &out.data, &out.size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    int components = 3;
    switch (kind) {
    case FixtureKind::Grey:
        components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case FixtureKind::AdobeCmyk:
    case FixtureKind::ProgressiveCmyk:
        components = 4;
        // For CMYK input jpeg_set_defaults also turns on the Adobe marker, by which readers
        // recognise the inverted convention.
        cinfo.in_color_space = JCS_CMYK;
        break;
    case FixtureKind::TwoComponents:
        components = 2;
        // libjpeg has no colour space of two components; as unknown they are stored without
        // conversion.
        cinfo.in_color_space = JCS_UNKNOWN;
        break;
    default:
        cinfo.in_color_space = JCS_RGB;
    }
    cinfo.input_components = components;
    // The defaults are derived from the input colour space, so that has to be set before. Quality
    // and progression come after, because this call would reset them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (kind == FixtureKind::ProgressiveRgb || kind == FixtureKind::ProgressiveCmyk) {
        jpeg_simple_progression(&cinfo);
    }
    std::vector<jpeg_scan_info> scans;
    if (kind == FixtureKind::ManyScans) {
        // The DC coefficients of all three components go first, interleaved and at full precision.
        // The fields are component count, component indices, first and last coefficient, then the
        // previous and the current bit position.
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
        for (int component = 0; component < 3; ++component) {
            for (int k = 1; k < 64; ++k) {
                // A progressive AC scan may hold only one component. This one sends coefficient k
                // without its ten lowest bits, and the ten scans after it add one bit each. In
                // total 1 + 3 * 63 * 11 = 2080 scans.
                scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 10});
                for (int bit = 9; bit >= 0; --bit) {
                    scans.push_back({1, {component, 0, 0, 0}, k, k, bit + 1, bit});
                }
            }
        }
        // libjpeg keeps this pointer until the end of compression, so it is taken after the last
        // push_back, and the vector is declared outside the if.
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width * components));
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                std::uint8_t v = Pattern(x, y, c);
                if (kind == FixtureKind::Grey) {
                    v = Pattern(x, y, 1);
                } else if (kind == FixtureKind::AdobeCmyk || kind == FixtureKind::ProgressiveCmyk) {
                    v = c < 3 ? Pattern(x, y, c) : 255;
                }
                row[static_cast<std::size_t>(x * components + c)] = v;
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return out.Bytes();
}

// Swaps red and blue in a separate row, leaving the bitmap untouched, and reaches each row through
// ScanLine, so neither row order nor padding in the bitmap matters. Defaults come before quality,
// as in MakeJpeg.
std::vector<std::uint8_t> ReferenceEncode(const TBitmap& bitmap, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    Output out;
    jpeg_mem_dest(&cinfo, &out.data, &out.size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* bgr = bitmap.ScanLine(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < bitmap.Width(); ++x) {
            row[3 * x] = bgr[3 * x + 2];
            row[3 * x + 1] = bgr[3 * x + 1];
            row[3 * x + 2] = bgr[3 * x];
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return out.Bytes();
}

std::vector<std::uint8_t> ReferenceDecodeRgbFile(const std::vector<std::uint8_t>& jpeg, int* width,
                                                 int* height) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    // The source reads straight from the caller's vector, which must stay alive and unchanged
    // until decoding ends.
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Decoding options belong between these two calls: reading the header sets their defaults, and
    // starting the decompressor fixes them.
    cinfo.do_block_smoothing = TRUE;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    // Rows are packed at width * 3 bytes without padding, top row first.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(*width) * *height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The pointer is computed before the read, since the read advances output_scanline; the
        // swap below still needs the row just filled.
        JSAMPROW pointer = pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * *width * 3;
        jpeg_read_scanlines(&cinfo, &pointer, 1);
        for (int x = 0; x < *width; ++x) {
            std::swap(pointer[3 * x], pointer[3 * x + 2]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// Walks from marker to marker by their lengths. Throws if the stream does not begin with FF D8 or
// if a segment is not followed by FF. The start marker is listed first with an empty payload.
std::vector<JpegSegment> JpegSegments(const std::vector<std::uint8_t>& jpeg) {
    std::vector<JpegSegment> segments;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        throw std::runtime_error("no start-of-image marker");
    }
    segments.push_back({0xD8, {}});
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF) {
            throw std::runtime_error("marker expected");
        }
        const int marker = jpeg[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. With FF E1 00
        // 08 the payload is the 6 bytes from at + 4, and the next marker stands at at + 10.
        const std::size_t length = (static_cast<std::size_t>(jpeg[at + 2]) << 8) | jpeg[at + 3];
        segments.push_back(
            {marker,
             {jpeg.begin() + static_cast<long>(at + 4), jpeg.begin() + static_cast<long>(at + 2 + length)}});
        // Compressed data follows the scan header and carries no length, so the walk cannot go on.
        // The scan header itself is in the list.
        if (marker == 0xDA) {
            break;
        }
        at += 2 + length;
    }
    return segments;
}

std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                          std::uint16_t height) {
    // Looks byte by byte from just after the start marker and changes the first match. The bound
    // keeps the last byte written, at + 8, inside the stream.
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] >= 0xC0 && jpeg[at + 1] <= 0xC2) {
            // Marker, length, precision, then height and width, big-endian.
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            // A height of 300 is 0x012C and is written as 01, then 2C.
            jpeg[at + 6] = static_cast<std::uint8_t>(height & 0xFF);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return jpeg;
        }
    }
    // Marks the running test as failed without stopping it; the caller gets the stream back
    // unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

} // namespace varnelio::test
