/*
 * Connects libjpeg to memory and stdio through callback tables: an error manager, two input
 * sources and one output destination. The Set functions allocate each table in the library's
 * permanent pool and hook it to cinfo, so they need a created struct and leave nothing to free
 * separately. The library then calls back for more input or more room, and the callbacks recover
 * their own fields by casting the table pointer. Failures leave through error_exit, which jumps to
 * the setjmp of whoever called the library.
 */
#include "JpegLibrary.h"

#include <cstdlib>
#include <cstring>

namespace varnelio {

namespace {

void ErrorExit(j_common_ptr cinfo) {
    // Valid because pub comes first in JpegErrorManager, so both pointers hold the same address.
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(manager->escape, 1);
}

void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char* buffer) {
    buffer[0] = '\0';
}

void ResetErrorManager(j_common_ptr cinfo) {
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

// pub must stay the first member: the callbacks cast cinfo->src back to this type.
struct MemorySource {
    jpeg_source_mgr pub;
    const std::uint8_t* data;
    std::size_t size;
    bool startOfFile;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->size;
    source->startOfFile = true;
}

// InitSource hands over the whole span at once, so a call here means that the input is used up, or
// was empty from the start.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (source->startOfFile && source->size == 0) {
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    // The bytes ran out: end the image here and let the library fill in what is missing.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->startOfFile = false;
    source->pub.next_input_byte = kEndOfImage;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    // Skipping past the end keeps consuming two-byte end markers. With 10 bytes left and 15 to
    // skip, count goes 5, 3, 1, and one marker byte remains unread.
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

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
    const std::size_t got = std::fread(source->buffer, 1, kFileBlock, source->file);
    // Zero bytes means either a read error or the end of the file, and ferror tells them apart. A
    // short block is used as it is.
    if (got == 0) {
        if (std::ferror(source->file)) {
            // The code is set by hand and error_exit called directly, because it is not one of the
            // library's own message codes.
            cinfo->err->msg_code = kJpegFileReadError;
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
        }
        if (source->startOfFile) {
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        }
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->startOfFile = false;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipFileData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    // Skipped data is read and dropped, not seeked over. With 1,000 bytes buffered, skipping
    // 100,000 leaves 99,000, then 33,464 after one full block, which falls inside the next.
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillFileBuffer(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

struct MemoryDestination {
    jpeg_destination_mgr pub;
    JpegMemoryBuffer* buffer;
};

constexpr std::size_t kFirstOutputBlock = 64 * 1024;

void InitDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    JpegMemoryBuffer& buffer = *destination->buffer;
    // A buffer that already has memory is reused at its present capacity, and its old contents are
    // overwritten.
    if (buffer.data == nullptr) {
        buffer.data = static_cast<std::uint8_t*>(std::malloc(kFirstOutputBlock));
        if (buffer.data == nullptr) {
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
        }
        buffer.capacity = kFirstOutputBlock;
    }
    buffer.size = 0;
    destination->pub.next_output_byte = buffer.data;
    destination->pub.free_in_buffer = buffer.capacity;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    JpegMemoryBuffer& buffer = *destination->buffer;
    // The library calls this when the buffer is full, so the whole capacity counts as written. The
    // first growth goes from 65,536 to 131,072 bytes and leaves 65,536 free.
    const std::size_t used = buffer.capacity;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer.data, buffer.capacity * 2));
    // A failed realloc leaves the old block valid and still held by buffer.data, so
    // FreeJpegMemoryBuffer can release it.
    if (grown == nullptr) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    }
    buffer.data = grown;
    buffer.capacity *= 2;
    destination->pub.next_output_byte = buffer.data + used;
    destination->pub.free_in_buffer = buffer.capacity - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    // The size stays 0 until this point: a capacity of 131,072 with 31,072 bytes free gives a
    // stream of 100,000.
    destination->buffer->size = destination->buffer->capacity - destination->pub.free_in_buffer;
}

} // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager) {
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.emit_message = EmitMessage;
    manager.pub.output_message = OutputMessage;
    manager.pub.format_message = FormatMessage;
    manager.pub.reset_error_mgr = ResetErrorManager;
    return &manager.pub;
}

void SetJpegMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::size_t size) {
    auto* source = static_cast<MemorySource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    // Starting with nothing buffered is fine, as the library calls init_source before it reads.
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->data = data;
    source->size = size;
    source->startOfFile = true;
    cinfo->src = &source->pub;
}

void SetJpegFileSource(j_decompress_ptr cinfo, std::FILE* file) {
    auto* source = static_cast<FileSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                       JPOOL_PERMANENT, sizeof(FileSource)));
    // The read block comes from the same permanent pool, so it lives until the decompressor is
    // destroyed. The file itself is not closed here.
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kFileBlock));
    source->pub.init_source = InitFileSource;
    source->pub.fill_input_buffer = FillFileBuffer;
    source->pub.skip_input_data = SkipFileData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->file = file;
    source->startOfFile = true;
    cinfo->src = &source->pub;
}

void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer) {
    auto* destination = static_cast<MemoryDestination*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemoryDestination)));
    destination->pub.init_destination = InitDestination;
    destination->pub.empty_output_buffer = EmptyOutputBuffer;
    destination->pub.term_destination = TermDestination;
    // Only the pointer is kept, so the buffer must outlive the compression, and its memory is the
    // caller's to free.
    destination->buffer = buffer;
    cinfo->dest = &destination->pub;
}

void FreeJpegMemoryBuffer(JpegMemoryBuffer& buffer) {
    std::free(buffer.data);
    // Resetting the fields makes a second call harmless and lets the buffer serve another
    // compression.
    buffer = {};
}

} // namespace varnelio
