#include "JpegMemoryDestination.h"

namespace varnelio {

namespace {

struct MemoryDestination {
    jpeg_destination_mgr pub;
    JpegMemoryBuffer* buffer;
};

constexpr std::size_t kFirstOutputBlock = 64 * 1024;

void InitDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    JpegMemoryBuffer& buffer = *destination->buffer;
    if (!buffer.data) {
        buffer.data.reset(static_cast<std::uint8_t*>(std::malloc(kFirstOutputBlock)));
        if (!buffer.data) {
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
        }
        buffer.capacity = kFirstOutputBlock;
    }
    buffer.size = 0;
    destination->pub.next_output_byte = buffer.data.get();
    destination->pub.free_in_buffer = buffer.capacity;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    JpegMemoryBuffer& buffer = *destination->buffer;
    const std::size_t used = buffer.capacity;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer.data.get(), buffer.capacity * 2));
    if (grown == nullptr) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    }
    (void)buffer.data.release(); // realloc took it over
    buffer.data.reset(grown);
    buffer.capacity *= 2;
    destination->pub.next_output_byte = grown + used;
    destination->pub.free_in_buffer = buffer.capacity - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    destination->buffer->size = destination->buffer->capacity - destination->pub.free_in_buffer;
}

} // namespace

void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer) {
    auto* destination = static_cast<MemoryDestination*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemoryDestination)));
    destination->pub.init_destination = InitDestination;
    destination->pub.empty_output_buffer = EmptyOutputBuffer;
    destination->pub.term_destination = TermDestination;
    destination->buffer = buffer;
    cinfo->dest = &destination->pub;
}

} // namespace varnelio
