#include "platform/core/FreedMemory.h"

#include "platform/core/HugePages.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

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

void GiveFreedMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::vector<void*> TakeHeapPieces(std::size_t bytes) {
    KeepFreedMemoryForReuse();
    std::vector<void*> pieces;
    for (std::size_t taken = 0; taken < bytes; taken += kHeapPieceBytes) {
        void* piece = std::malloc(kHeapPieceBytes);
        if (piece == nullptr) {
            break;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

void GiveBackHeapPieces(std::vector<void*>& pieces) {
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        std::free(*piece);
    }
    pieces.clear();
}

void KeepHeapReady([[maybe_unused]] std::size_t bytes) {
#if defined(__GLIBC__)
    static thread_local std::size_t ready = 0;
    if (bytes <= ready) {
        return;
    }
    std::vector<void*> pieces = TakeHeapPieces(bytes);
    for (void* piece : pieces) {
        AskForHugePages(piece, kHeapPieceBytes);
    }
    // Taken after the pieces, so at the top of the last extension, and kept for the thread's life.
    struct Free {
        void operator()(void* block) const { std::free(block); }
    };
    static thread_local std::unique_ptr<void, Free> pin;
    pin.reset(std::malloc(1));
    if (pin != nullptr) {
        ready = bytes;
    }
    GiveBackHeapPieces(pieces);
#endif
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
