#pragma once
// Memory at an alignment of the caller's choosing, given back with FreeAligned (Windows' C library
// has no aligned_alloc whose blocks free() takes).
//
//   float* row = static_cast<float*>(AllocateAligned(64, bytes));   // null when there is no memory
//   FreeAligned(row);

#include <cstddef>
#include <cstdlib>
#if defined(_WIN32)
#include <malloc.h>
#endif

namespace varnelio {

// `bytes` a multiple of `alignment`, itself a power of two.
inline void* AllocateAligned(std::size_t alignment, std::size_t bytes) {
#if defined(_WIN32)
    return _aligned_malloc(bytes, alignment);
#else
    return std::aligned_alloc(alignment, bytes);
#endif
}

inline void FreeAligned(void* block) {
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

} // namespace varnelio
