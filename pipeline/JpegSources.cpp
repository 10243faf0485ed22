/*
 * Supplies libjpeg with input through two source managers, one over a memory block and one over a
 * FILE read in blocks. The Set functions allocate a source in the decompressor's permanent pool
 * and install its callbacks; the library then calls init once and fill whenever its buffer is used
 * up. Skipping and the end of input are shared, and no fill ever suspends the decoder: it delivers
 * bytes, ends the image or raises an error.
 */
#include "pipeline/JpegSources.h"

namespace varnelio {

namespace {

// Static because the library keeps a pointer to it after EndOfInput returns.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The bytes ran out: end the image here (an empty input is an error).
boolean EndOfInput(j_decompress_ptr cinfo, bool nothingRead) {
    // ERREXIT does not return, so what follows concerns input that had begun.
    if (nothingRead) {
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

// Either source: skips by refilling as often as needed.
void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = cinfo->src;
    // Skipping 100000 bytes with 65536 buffered leaves 34464 for the next block. Past the end,
    // each refill brings the 2 marker bytes, so the count still falls and the loop ends.
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        (*source->fill_input_buffer)(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Nothing to release: the pool owns the source, and the caller owns the file or bytes.
void TermSource(j_decompress_ptr) {}

// Source must have pub as its first member, since the callbacks cast cinfo->src back to the whole
// struct. Pool memory comes uninitialised, hence every shared field is set here.
template <typename Source> Source* AllocateSource(j_decompress_ptr cinfo) {
    auto* source = static_cast<Source*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(Source)));
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->startOfFile = true;
    cinfo->src = &source->pub;
    return source;
}

struct MemorySource {
    jpeg_source_mgr pub;
    const std::uint8_t* data;
    std::size_t size;
    bool startOfFile;
};

void InitMemorySource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->size;
    source->startOfFile = true;
}

// The whole block was handed over by InitMemorySource, so a call here means it is used up. Size 0
// is an error; 500 bytes cut short get the end marker.
boolean FillMemoryBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    const bool nothingRead = source->startOfFile && source->size == 0;
    source->startOfFile = false;
    return EndOfInput(cinfo, nothingRead);
}

constexpr std::size_t kFileBlock = 64 * 1024;

struct FileSource {
    jpeg_source_mgr pub;
    std::FILE* file;
    JOCTET* buffer;
    bool startOfFile;
};

void InitFileSource(j_decompress_ptr cinfo) {
    reinterpret_cast<FileSource*>(cinfo->src)->startOfFile = true;
}

boolean FillFileBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    // A short read is fine, as any bytes got are delivered. A failure is looked for once a call
    // brings none, and ferror tells it from the end of the file.
    const std::size_t got = std::fread(source->buffer, 1, kFileBlock, source->file);
    if (got == 0) {
        if (std::ferror(source->file)) {
            JpegEscape(reinterpret_cast<j_common_ptr>(cinfo), kJpegFileReadError);
        }
        return EndOfInput(cinfo, source->startOfFile);
    }
    source->startOfFile = false;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

} // namespace

void SetJpegMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::size_t size) {
    auto* source = AllocateSource<MemorySource>(cinfo);
    source->pub.init_source = InitMemorySource;
    source->pub.fill_input_buffer = FillMemoryBuffer;
    source->data = data;
    source->size = size;
}

void SetJpegFileSource(j_decompress_ptr cinfo, std::FILE* file) {
    auto* source = AllocateSource<FileSource>(cinfo);
    // The buffer comes from the same pool, so destroying the decompressor frees it too.
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kFileBlock));
    source->pub.init_source = InitFileSource;
    source->pub.fill_input_buffer = FillFileBuffer;
    source->file = file;
}

} // namespace varnelio
