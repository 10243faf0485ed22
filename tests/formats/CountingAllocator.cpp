/*
 * Replaces the C allocation functions with ones that hand requests to glibc's own and keep a
 * running total of the bytes held. New blocks are counted by Added and released ones by Removed,
 * both by malloc_usable_size, so a block takes off what it put on. Held raises the peak along with
 * the total. ResetPeakHeap takes the current total as the base, and PeakHeapSinceReset gives how
 * far the peak rose above it.
 */
#include "tests/formats/CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

// glibc's own allocator, under the names it exports besides malloc's.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> base{0};

void Held(std::int64_t bytes) {
    const std::int64_t now = held += bytes;
    std::int64_t highest = peak.load();
    // A failed exchange reloads highest, so a thread retries only while its own total still
    // exceeds the peak another has stored.
    while (now > highest && !peak.compare_exchange_weak(highest, now)) {
    }
}

void* Added(void* pointer) {
    if (pointer != nullptr) {
        Held(static_cast<std::int64_t>(malloc_usable_size(pointer)));
    }
    return pointer;
}

void Removed(void* pointer) {
    if (pointer != nullptr) {
        held -= static_cast<std::int64_t>(malloc_usable_size(pointer));
    }
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    return Added(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) {
    return Added(__libc_calloc(count, size));
}

void* realloc(void* pointer, std::size_t size) {
    const std::int64_t before =
        pointer != nullptr ? static_cast<std::int64_t>(malloc_usable_size(pointer)) : 0;
    // Growing a block glibc did not map on its own may copy it: both are held for a moment. (Its
    // chunk's size word, just before the block, marks a mapped one with its second bit.)
    const bool mapped = pointer != nullptr && (static_cast<std::size_t*>(pointer)[-1] & 2) != 0;
    if (!mapped && static_cast<std::int64_t>(size) > before) {
        // Raised and lowered at once, for the peak's sake: growing 100 bytes to 300 records 400 on
        // top of the rest, then leaves the total as it was.
        Held(static_cast<std::int64_t>(size));
        held -= static_cast<std::int64_t>(size);
    }
    void* moved = __libc_realloc(pointer, size);
    // A null result for a nonzero size means failure: the old block is still held and stays
    // counted. With size 0 glibc frees the block and returns null, so its bytes come off.
    if (moved != nullptr || size == 0) {
        held -= before;
        Added(moved);
    }
    return moved;
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, count * size);
}

void free(void* pointer) {
    // Counted first, as the block's size can no longer be read once it is freed.
    Removed(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return Added(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return Added(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* pointer = Added(__libc_memalign(alignment, size));
    if (pointer == nullptr) {
        return ENOMEM;
    }
    *out = pointer;
    return 0;
}

} // extern "C"

namespace varnelio::test {

void ResetPeakHeap() {
    base = held.load();
    peak = base.load();
}

std::int64_t PeakHeapSinceReset() {
    return peak.load() - base.load();
}

} // namespace varnelio::test
