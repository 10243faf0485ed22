#pragma once
// The heap bytes a program holds, counted by replacing malloc and its relatives (the C libraries'
// allocations as well as C++'s), and the most held since the last reset. Linked only into the
// memory test, and never with the sanitizers, which replace malloc themselves.
//
//   ResetPeakHeap();
//   Convert(...);
//   std::int64_t peak = PeakHeapSinceReset();   // bytes above what was held at the reset

#include <cstdint>

namespace varnelio::test {

void ResetPeakHeap();
std::int64_t PeakHeapSinceReset();

} // namespace varnelio::test
