/*
 * Takes zeroed pages straight from the kernel with an anonymous private mapping and gives them
 * back with munmap, which needs the same byte count again.
 */
#include "platform/core/MappedBlocks.h"

#include <sys/mman.h>

namespace varnelio {

void* MapZeroedBytes(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so it is turned into the null that
    // MappedBlock tests.
    return block == MAP_FAILED ? nullptr : block;
}

void UnmapBytes(void* block, std::size_t bytes) {
    if (block != nullptr) {
        ::munmap(block, bytes);
    }
}

} // namespace varnelio
