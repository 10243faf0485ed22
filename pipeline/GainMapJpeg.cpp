/*
 * Decodes and encodes gain map JPEGs with libjpeg, whose errors jump back to the setjmp in
 * RunDecode or RunEncode. These two work on buffers their callers allocated and report failure as
 * false with a code. DecodeGainMapJpeg and EncodeGainMapJpeg own those buffers, destroy the
 * library's object and only then throw. The bitmap has three channels even for a grey map, so grey
 * rows pass through `greyRow` in both directions.
 */
#include "pipeline/GainMapJpeg.h"

#include "pipeline/JpegMemoryDestination.h"
#include "pipeline/JpegRowReader.h"
#include "pipeline/JpegSources.h"
#include "platform/core/Exceptions.h"

namespace varnelio {

namespace {

// As for photos: a file of thousands of scans would make the decoder go over the map once per scan.
constexpr int kMaxScans = 1000;

// Called by the library as it advances, so the count is checked while the scans are being read.
// Scan 1000 is accepted; scan 1001 leaves through the same escape as a library error.
void WatchScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        JpegEscape(cinfo, kJpegTooManyScans);
    }
}

// Held by the caller of RunDecode, so that `created` and `code` can be relied on after a jump;
// locals changed since setjmp could not.
struct Decoding {
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    jpeg_progress_mgr progress{};
    bool created = false;
    int code = 0;
};

// The calls into the library; no object with a destructor lives below setjmp.
bool RunDecode(Decoding* d, std::span<const std::uint8_t> bytes, TBitmap* map, std::uint8_t* greyRow) {
    // Set before the object is created, because creation itself can fail and report through it.
    d->cinfo.err = InitJpegErrorManager(d->errors);
    if (setjmp(d->errors.escape)) {
        d->code = d->cinfo.err->msg_code;
        return false;
    }
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    // Attached after creation, which clears the structure apart from its error manager.
    d->progress.progress_monitor = WatchScans;
    d->cinfo.progress = &d->progress;
    SetJpegMemorySource(&d->cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&d->cinfo, TRUE);
    const bool grey = d->cinfo.num_components == 1;
    // Reading the header chooses a default output space, so this choice has to come after it and
    // before decompression starts.
    d->cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&d->cinfo);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        // Colour rows are decoded straight into the bitmap; grey ones hold one byte a pixel and
        // are spread over the three channels below.
        std::uint8_t* row = map->ScanLine(static_cast<int>(d->cinfo.output_scanline));
        JSAMPROW into = grey ? greyRow : row;
        jpeg_read_scanlines(&d->cinfo, &into, 1);
        if (grey) {
            for (JDIMENSION x = 0; x < d->cinfo.output_width; ++x) {
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = greyRow[x];
            }
        }
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

struct Encoding {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    bool created = false;
    int code = 0;
};

bool RunEncode(Encoding* e, JpegMemoryBuffer* buffer, const TBitmap& map, bool grey, int quality,
               std::uint8_t* greyRow) {
    e->cinfo.err = InitJpegErrorManager(e->errors);
    if (setjmp(e->errors.escape)) {
        e->code = e->cinfo.err->msg_code;
        return false;
    }
    jpeg_create_compress(&e->cinfo);
    e->created = true;
    SetJpegMemoryDestination(&e->cinfo, buffer);
    e->cinfo.image_width = static_cast<JDIMENSION>(map.Width());
    e->cinfo.image_height = static_cast<JDIMENSION>(map.Height());
    e->cinfo.input_components = grey ? 1 : 3;
    e->cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // The defaults depend on the input colour space, which must be set first, and they reset the
    // quality, which must therefore follow.
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    jpeg_start_compress(&e->cinfo, TRUE);
    for (int y = 0; y < map.Height(); ++y) {
        const std::uint8_t* row = map.ScanLine(y);
        if (grey) {
            for (int x = 0; x < map.Width(); ++x) {
                // The three channels of a grey map are equal, so the first is enough.
                greyRow[x] = row[3 * x];
            }
        }
        // The library reads the row and never writes it.
        JSAMPROW from = grey ? greyRow : const_cast<std::uint8_t*>(row);
        jpeg_write_scanlines(&e->cinfo, &from, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return true;
}

} // namespace

TBitmap DecodeGainMapJpeg(std::span<const std::uint8_t> bytes, bool* grey) {
    const JpegHeader header = ReadJpegHeader(bytes);
    // Refused before the bitmap is allocated; a four-channel JPEG ends here.
    if (header.components != 1 && header.components != 3) {
        throw EJPEGColorSpace(header.components);
    }
    *grey = header.components == 1;
    TBitmap map;
    map.SetPixelFormat(TPixelFormat::pf24bit);
    map.SetSize(header.width, header.height);
    std::vector<std::uint8_t> greyRow(static_cast<std::size_t>(header.width));
    Decoding decoding;
    const bool decoded = RunDecode(&decoding, bytes, &map, greyRow.data());
    // Done on success and failure alike, and before any throw, or the library's memory would leak.
    // An object whose creation failed is left alone.
    if (decoding.created) {
        jpeg_destroy_decompress(&decoding.cinfo);
    }
    if (!decoded) {
        // The scan limit's code is this program's own, so it gets its own message instead of going
        // to EJPEG.
        if (decoding.code == kJpegTooManyScans) {
            throw EInvalidGraphic("Image JPEG incorrecte : plus de " + std::to_string(kMaxScans) + " passes");
        }
        throw EJPEG(decoding.code);
    }
    return map;
}

std::vector<std::uint8_t> EncodeGainMapJpeg(const TBitmap& map, bool grey, int quality) {
    std::vector<std::uint8_t> greyRow(static_cast<std::size_t>(map.Width()));
    JpegMemoryBuffer buffer;
    Encoding encoding;
    const bool encoded = RunEncode(&encoding, &buffer, map, grey, quality, greyRow.data());
    if (encoding.created) {
        jpeg_destroy_compress(&encoding.cinfo);
    }
    if (!encoded) {
        throw EJPEG(encoding.code);
    }
    return buffer.Take();
}

} // namespace varnelio
