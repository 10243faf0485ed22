#pragma once
// Keeping the memory a program frees for its next allocations instead of handing it back to the
// system at once: for work that allocates and frees the same large blocks again and again, where
// the system's clearing of fresh pages would otherwise cost as much as the work.
//
//   KeepFreedMemoryForReuse();   // once; the peak is unchanged, only the pages are reused

namespace varnelio {

// Where the C library has no such setting, nothing changes.
void KeepFreedMemoryForReuse();

} // namespace varnelio
