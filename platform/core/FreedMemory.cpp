#include "FreedMemory.h"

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

} // namespace varnelio
