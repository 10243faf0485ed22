#pragma once
// Asks the system for huge pages over a block of memory: one page fault then clears 2 MiB instead of
// 4 KiB, which counts when a large block is touched for the first time. Only a wish: where the
// system gives none, or off Linux, the block works the same.
//
//   AskForHugePages(block, bytes);   // the whole huge pages inside the block

#include <cstddef>

namespace varnelio {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void AskForHugePages(void* memory, std::size_t bytes);

} // namespace varnelio
