/*
 * Allocates the block with malloc, or on Linux, from the rounding size up, as aligned whole units
 * offered for huge pages. Both kinds are released with free, so one deleter serves them.
 */
#include "platform/core/PictureMemory.h"

#include <cstdlib>
#include <new>

namespace varnelio {

PictureMemory::PictureMemory(std::size_t bytes) : size_(bytes) {
#if defined(__linux__)
    if (bytes >= kPictureMemoryRounding) {
        // Rounds up to a multiple of the alignment, as aligned_alloc expects: one byte over a unit
        // takes two units. Size() still reports the bytes asked for.
        const std::size_t whole =
            (bytes + kPictureMemoryRounding - 1) / kPictureMemoryRounding * kPictureMemoryRounding;
        block_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPictureMemoryRounding, whole)));
        if (!block_) {
            throw std::bad_alloc();
        }
        AskForHugePages(block_.get(), whole);
        return;
    }
#endif
    // malloc(0) may return null, which would pass for a failure.
    block_.reset(static_cast<std::uint8_t*>(std::malloc(bytes > 0 ? bytes : 1)));
    if (!block_) {
        throw std::bad_alloc();
    }
}

void PictureMemory::Release::operator()(std::uint8_t* block) const noexcept {
    std::free(block);
}

} // namespace varnelio
