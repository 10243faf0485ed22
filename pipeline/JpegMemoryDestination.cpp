/*
 * Collects the compressor's output in a linked list of growing blocks and joins them into one
 * vector at the end. The library fills the current block through the destination's pointers and
 * asks for another when it is full; at the end it reports the unused room, which Take needs to
 * know the stream's true length. The callbacks run inside the library, so a failed allocation
 * leaves through its error exit and not as an exception.
 */
#include "pipeline/JpegMemoryDestination.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace varnelio {

namespace {

// Sizes run 64 KiB, 128 KiB, 256 KiB and so on; the seventh block reaches 4 MiB and later ones
// stay there.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 4 * 1024 * 1024;

// pub must stay first: the library knows only that part, and the callbacks cast cinfo->dest back
// to the whole.
struct MemoryDestination {
    jpeg_destination_mgr pub;
    JpegMemoryBuffer* buffer;
};

void StartBlock(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    std::size_t capacity = 0;
    std::uint8_t* block = destination->buffer->Grow(&capacity);
    if (block == nullptr) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    }
    destination->pub.next_output_byte = block;
    destination->pub.free_in_buffer = capacity;
}

void InitDestination(j_compress_ptr cinfo) {
    StartBlock(cinfo);
}

// Called when the block is full.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    // The library calls this only with the whole block written, so the old one counts at full
    // capacity and nothing needs saving here.
    StartBlock(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    destination->buffer->Finish(destination->pub.free_in_buffer);
}

} // namespace

// A header with its bytes directly behind it in the same allocation, so one free releases both.
struct JpegMemoryBuffer::Block {
    Block* next;
    std::size_t capacity;
    std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

JpegMemoryBuffer::~JpegMemoryBuffer() {
    for (Block* block = first_; block != nullptr;) {
        Block* next = block->next;
        std::free(block);
        block = next;
    }
}

std::uint8_t* JpegMemoryBuffer::Grow(std::size_t* capacity) {
    const std::size_t size = last_ == nullptr ? kFirstBlock : std::min(last_->capacity * 2, kLargestBlock);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) {
        return nullptr;
    }
    block->next = nullptr;
    block->capacity = size;
    (last_ == nullptr ? first_ : last_->next) = block;
    last_ = block;
    // Counts the new block as full until Finish says otherwise.
    lastUsed_ = size;
    *capacity = size;
    return block->Bytes();
}

void JpegMemoryBuffer::Finish(std::size_t unused) {
    // With a 65536-byte last block and 60000 bytes unused, 5536 belong to the stream.
    lastUsed_ = last_ != nullptr ? last_->capacity - unused : 0;
}

std::vector<std::uint8_t> JpegMemoryBuffer::Take() {
    std::size_t total = 0;
    for (Block* block = first_; block != nullptr; block = block->next) {
        total += block == last_ ? lastUsed_ : block->capacity;
    }
    // Allocated before the list is touched: if this throws, the blocks still belong to the buffer
    // and its destructor frees them.
    std::vector<std::uint8_t> stream(total);
    std::size_t at = 0;
    while (first_ != nullptr) {
        Block* block = first_;
        const std::size_t used = block == last_ ? lastUsed_ : block->capacity;
        std::memcpy(stream.data() + at, block->Bytes(), used);
        at += used;
        first_ = block->next;
        std::free(block);
    }
    // Without this the next Grow would link its block to freed memory.
    last_ = nullptr;
    return stream;
}

void SetJpegMemoryDestination(j_compress_ptr cinfo, JpegMemoryBuffer* buffer) {
    // The permanent pool frees this with the compressor. The buffer is only pointed to, so it must
    // outlive the compression.
    auto* destination = static_cast<MemoryDestination*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemoryDestination)));
    destination->pub.init_destination = InitDestination;
    destination->pub.empty_output_buffer = EmptyOutputBuffer;
    destination->pub.term_destination = TermDestination;
    destination->buffer = buffer;
    cinfo->dest = &destination->pub;
}

} // namespace varnelio
