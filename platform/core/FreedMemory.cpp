#include "FreedMemory.h"

#include "HugePages.h"

#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace varnelio {

void KeepFreedMemoryForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Blocks up to 256 MiB from the heap rather than their own mappings, and the heap's top
        // kept up to 1 GiB, the most one conversion may use.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    });
}

void OfferHugePagesToNextBlocks([[maybe_unused]] std::size_t bytes) {
#if defined(__GLIBC__) && defined(__linux__)
    KeepFreedMemoryForReuse();
    // Taken and given back untouched: the block returns to the heap's top, with the advice on its
    // pages, and the next blocks of that thread's heap are cut from it.
    const std::size_t whole = bytes + kHugePageBytes;
    if (void* block = std::malloc(whole)) {
        AskForHugePages(block, whole);
        std::free(block);
    }
#endif
}

} // namespace varnelio
