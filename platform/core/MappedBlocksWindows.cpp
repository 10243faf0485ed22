#include "platform/core/MappedBlocks.h"

#include <windows.h>

namespace varnelio {

// Committed pages of their own, zeroed by the system, given back whole.
void* MapZeroedBytes(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapBytes(void* block, std::size_t) {
    if (block != nullptr) {
        VirtualFree(block, 0, MEM_RELEASE);
    }
}

} // namespace varnelio
