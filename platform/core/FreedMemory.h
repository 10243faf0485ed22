#pragma once
// Keeping the memory a program frees for its next allocations instead of handing it back to the
// system at once: for work that allocates and frees the same large blocks again and again, where
// the system's clearing of fresh pages would otherwise cost as much as the work.
//
//   KeepFreedMemoryForReuse();   // once; the peak is unchanged, only the pages are reused
//   OfferHugePagesToNextBlocks(bytes);   // before a library allocates and clears that much

#include <cstddef>
#include <vector>

namespace varnelio {

// Where the C library has no such setting, nothing changes.
void KeepFreedMemoryForReuse();

// Hands what is free in every thread's heap back to the system now, once work that took far more
// than the next will is over.
void GiveFreedMemoryBack();

// `bytes` or so of the calling thread's heap, taken in pieces of kHeapPieceBytes, well under the
// size from which blocks get mappings of their own (which would go back to the system once freed):
// memory to prepare (advise, touch) and hand back to the heap, which then keeps it for the next
// blocks. Fewer pieces where the heap runs out. Keeps freed memory for reuse as above.
inline constexpr std::size_t kHeapPieceBytes = 32 << 20;
std::vector<void*> TakeHeapPieces(std::size_t bytes);
// Frees them last first, so that they join into one free block again.
void GiveBackHeapPieces(std::vector<void*>& pieces);

// Makes the calling thread's heap hold `bytes` (or more, from an earlier call) that stay its own
// once freed: a thread's heap other than the first gives a whole 64 MB extension back to the system
// as soon as nothing in it is in use, so work that takes and frees more than that again and again
// (a comparison of pictures) would fault every page of it in again each time. A small block taken
// last and never freed keeps the extensions. Keeps freed memory for reuse as above; touches nothing.
void KeepHeapReady(std::size_t bytes);

// Makes the heap's next `bytes` (the top the next large blocks are carved from) huge pages where the
// system gives them, for blocks allocated by code that cannot be asked to (a library clearing a
// whole picture's worth of memory it took with malloc): their first use then takes one fault per
// 2 MiB. Keeps freed memory for reuse as above. Only a wish, like AskForHugePages.
void OfferHugePagesToNextBlocks(std::size_t bytes);

} // namespace varnelio
